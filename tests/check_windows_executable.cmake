# Checks the built Windows executable without starting it:
# - its VERSIONINFO resource carries the project's version and the program's names;
# - it has exactly one application manifest, well nested, with asInvoker, the Windows 10/11
#   supportedOS entry, longPathAware true and the UTF-8 active code page, each in its place
#   (Windows starts nothing whose manifest is malformed; Wine starts it anyway);
# - its code uses no instruction beyond the x86-64 baseline that Windows 10 x64 requires,
#   except the C++ runtime's random-number instructions, which it uses only after cpuid, and
#   the kernel builds for higher levels, which run only where the run detected the level.
#
# cmake -DPROGRAM=<exe> -DVERSION=<x.y.z> -DWINDRES=<windres> -DOBJDUMP=<objdump> -P this-file

cmake_minimum_required(VERSION 3.25)

foreach(input PROGRAM VERSION WINDRES OBJDUMP)
    if(NOT DEFINED ${input})
        message(FATAL_ERROR "${input} is not set")
    endif()
endforeach()

set(failures "")
macro(fail text)
    string(APPEND failures "  ${text}\n")
endmacro()

# --- the resources, decompiled by windres ---------------------------------------------------
execute_process(COMMAND ${WINDRES} -J coff -O rc -i ${PROGRAM}
                OUTPUT_VARIABLE resources ERROR_VARIABLE windres_errors RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "windres cannot read the resources of ${PROGRAM}:\n${windres_errors}")
endif()

string(REPLACE "." ";" numbers "${VERSION}")
list(LENGTH numbers count)
while(count LESS 4)
    list(APPEND numbers 0)
    math(EXPR count "${count} + 1")
endwhile()
list(JOIN numbers ", " binary_version)

set(expected_version_lines
    " FILEVERSION ${binary_version}\n"
    " PRODUCTVERSION ${binary_version}\n"
    "VALUE \"FileVersion\", \"${VERSION}\"\n"
    "VALUE \"ProductVersion\", \"${VERSION}\"\n"
    "VALUE \"OriginalFilename\", \"morvanic-benchmark.exe\"\n"
    "VALUE \"ProductName\", \"Morvanic benchmark\"\n")
foreach(line IN LISTS expected_version_lines)
    string(FIND "${resources}" "${line}" at)
    if(at EQUAL -1)
        string(STRIP "${line}" line)
        fail("version resource lacks: ${line}")
    endif()
endforeach()
if(NOT resources MATCHES "VALUE \"FileDescription\", \"[^\"]+\"")
    fail("version resource lacks a FileDescription")
endif()

# The manifest: resource type 24, name 1, written by windres as string literals.
string(REGEX MATCHALL "\n[^\n]* 24 /\\* RT_MANIFEST \\*/\n" manifest_headers "${resources}")
list(LENGTH manifest_headers manifest_count)
if(NOT manifest_count EQUAL 1)
    fail("expected one manifest resource, found ${manifest_count}")
endif()
set(manifest "")
string(FIND "${resources}" "1 24 /* RT_MANIFEST */\nBEGIN\n" start)
if(start EQUAL -1)
    fail("no manifest with resource name 1")
else()
    string(SUBSTRING "${resources}" ${start} -1 manifest)
    string(FIND "${manifest}" "\nEND" end)
    string(SUBSTRING "${manifest}" 0 ${end} manifest)
    string(REGEX REPLACE "^[^\n]*\nBEGIN\n" "" manifest "${manifest}")
    # Each line is one literal: drop the quotes and the line breaks, then undo the escapes.
    string(REGEX REPLACE "(^|\n) *\"" "\\1" manifest "${manifest}")
    string(REGEX REPLACE "\"(\n|$)" "" manifest "${manifest}")
    string(REPLACE "\\n" "\n" manifest "${manifest}")
    string(REPLACE "\"\"" "\"" manifest "${manifest}")
endif()

if(NOT manifest MATCHES "^<\\?xml [^\n]*encoding=\"UTF-8\"")
    fail("the manifest does not start with an XML declaration in UTF-8")
endif()
# Walk the tags: every element closed in order; remember where each element sits.
string(REGEX REPLACE "<!--[^>]*-->" "" tags_only "${manifest}")
string(REGEX MATCHALL "<[^>]*>" tags "${tags_only}")
set(open "")
set(element_paths "")
foreach(tag IN LISTS tags)
    if(tag MATCHES "^<\\?")
        continue()
    elseif(tag MATCHES "^</([A-Za-z0-9:]+)>$")
        list(POP_BACK open innermost)
        if(NOT innermost STREQUAL CMAKE_MATCH_1)
            fail("manifest: </${CMAKE_MATCH_1}> closes <${innermost}>")
        endif()
    elseif(tag MATCHES "^<([A-Za-z0-9:]+)")
        set(name ${CMAKE_MATCH_1})
        set(path ${open} ${name})
        list(JOIN path "/" path)
        list(APPEND element_paths "${path}")
        if(NOT tag MATCHES "/>$")
            list(APPEND open ${name})
        endif()
    else()
        fail("manifest: unreadable tag ${tag}")
    endif()
endforeach()
if(open)
    fail("manifest: unclosed elements ${open}")
endif()

set(settings_namespace_2016 "http://schemas.microsoft.com/SMI/2016/WindowsSettings")
set(settings_namespace_2019 "http://schemas.microsoft.com/SMI/2019/WindowsSettings")
set(required_elements
    "assembly/trustInfo/security/requestedPrivileges/requestedExecutionLevel|<requestedExecutionLevel level=\"asInvoker\""
    "assembly/compatibility/application/supportedOS|<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>"
    "assembly/application/windowsSettings/longPathAware|<longPathAware xmlns=\"${settings_namespace_2016}\">true</longPathAware>"
    "assembly/application/windowsSettings/activeCodePage|<activeCodePage xmlns=\"${settings_namespace_2019}\">UTF-8</activeCodePage>")
foreach(requirement IN LISTS required_elements)
    string(REPLACE "|" ";" parts "${requirement}")
    list(GET parts 0 path)
    list(GET parts 1 text)
    if(NOT path IN_LIST element_paths)
        fail("manifest lacks the element ${path}")
    endif()
    string(FIND "${manifest}" "${text}" at)
    if(at EQUAL -1)
        fail("manifest lacks: ${text}")
    endif()
endforeach()
if(NOT manifest MATCHES "<trustInfo xmlns=\"urn:schemas-microsoft-com:asm.v3\">")
    fail("manifest: trustInfo outside the asm.v3 namespace")
endif()
if(NOT manifest MATCHES "<application xmlns=\"urn:schemas-microsoft-com:asm.v3\">")
    fail("manifest: windowsSettings outside an asm.v3 application element")
endif()

# --- the instructions, disassembled by objdump ------------------------------------------------
set(listing ${CMAKE_CURRENT_BINARY_DIR}/morvanic-benchmark-disassembly.txt)
execute_process(COMMAND ${OBJDUMP} -d --no-show-raw-insn ${PROGRAM}
                OUTPUT_FILE ${listing} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "objdump cannot disassemble ${PROGRAM}")
endif()
# Every VEX/EVEX instruction starts with v; the rest are SSE3, SSSE3, SSE4.1/4.2, POPCNT,
# LZCNT, BMI1/2, MOVBE, ADX, AES, PCLMUL, SHA and the random-number instructions. TZCNT is
# allowed: it is encoded as REP BSF and runs as BSF on older processors with the same
# result for the non-zero inputs the compiler uses it for.
set(beyond_baseline
    "v[a-z0-9]+|addsubp[sd]|haddp[sd]|hsubp[sd]|lddqu|movddup|movs[hl]dup|fisttp[slq]?|monitor"
    "|mwait|pshufb|palignr|phadd[wd]|phaddsw|phsub[wd]|phsubsw|pabs[bwd]|pmaddubsw|pmulhrsw"
    "|psign[bwd]|blendv?p[sd]|pblendw|pblendvb|dpp[sd]|extractps|insertps|pextr[bdq]|pinsr[bdq]"
    "|pmaxsb|pmaxsd|pmaxud|pmaxuw|pminsb|pminsd|pminud|pminuw|pmov[sz]x[a-z]*|pmuldq|pmulld"
    "|packusdw|pcmpeqq|ptest|round[ps][sd]|mpsadbw|phminposuw|movntdqa|pcmpgtq|pcmp[ei]str[im]"
    "|crc32[bwlq]?|popcnt[wlq]?|lzcnt[wlq]?|andn|bextr|blsi|blsmsk|blsr|bzhi|mulx|pdep|pext"
    "|rorx|sarx|shlx|shrx|movbe|adcx|adox|aes[a-z]*|pclmul[a-z]*|sha1[a-z0-9]*|sha256[a-z0-9]*"
    "|rdrand|rdseed")
string(JOIN "" beyond_baseline ${beyond_baseline})
set(function_line "^[0-9a-f]+ <([^>]*)>:$")
set(instruction_line ":\t([a-z0-9.]+ +)*(${beyond_baseline})( |$)")
file(STRINGS ${listing} lines REGEX "${function_line}|${instruction_line}")
file(REMOVE ${listing})
set(function "")
set(found 0)
foreach(line IN LISTS lines)
    if(line MATCHES "${function_line}")
        set(function "${CMAKE_MATCH_1}")
    elseif(line MATCHES "${instruction_line}")
        set(mnemonic ${CMAKE_MATCH_2})
        # libstdc++'s random_device reaches these helpers only when cpuid reports the feature.
        if(mnemonic MATCHES "^rd(rand|seed)$" AND function MATCHES "__x86_rd(rand|seed)")
            continue()
        endif()
        # The kernel builds for the higher levels run only where the run's detection found
        # the level; their functions all live in their own namespaces (a test of their
        # symbols makes sure) or are their entries.
        if(function MATCHES "^(_ZZ?N[0-9]+suite_optimized_v[34]|_Z[0-9]+run_suite_optimized_v[34])")
            continue()
        endif()
        math(EXPR found "${found} + 1")
        if(found LESS_EQUAL 10)
            fail("beyond x86-64 baseline in ${function}: ${line}")
        endif()
    endif()
endforeach()
if(found GREATER 10)
    fail("... ${found} instructions beyond the x86-64 baseline in all")
endif()

if(failures)
    message(FATAL_ERROR "${PROGRAM}:\n${failures}")
endif()
message(STATUS "${PROGRAM}: version ${VERSION} resource, manifest and x86-64 baseline code")
