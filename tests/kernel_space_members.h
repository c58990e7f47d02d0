/*
 * Turns a byte offset in a kernel_space record into the name of the element stored there, and
 * lists where two records differ. A compile-time table takes each member's offset, size and
 * extents from the record type itself, and a static_assert proves it has no gaps or overlaps, so
 * an offset inside the record matches exactly one entry. differing_members walks that table, lets
 * first_differing_byte search each member's range, and hands each hit to space_element_at for its
 * text. The comparison is of bytes, not values: 0.0 and -0.0 differ, while NaNs with the same bits
 * are equal.
 */
#pragma once
// The members of kernel_space by name, offset and shape, so that a test comparing two images
// of the data space can say which element differs ("vy[1][7]") instead of a byte offset.

#include "kernels/suite.h"

#include <cstddef>
#include <span>
#include <string>
#include <type_traits>

struct space_member {
    const char* name;
    std::size_t offset;
    std::size_t size;
    // Size in bytes of one innermost element, with all array dimensions stripped; it turns a byte
    // distance into an element index.
    std::size_t element_size;
    // 0 for a member that is not an array, which is then printed without subscripts.
    std::size_t rank;
    std::size_t extents[3]; // of the dimensions the member has
};

// T must be the member's declared array type, since a decayed pointer would lose the extents. For
// double[2][3] with 8-byte doubles this gives size 48, element size 8, rank 2 and extents {2, 3,
// 0}; dimensions the type lacks read as 0.
template <typename T> constexpr space_member describe_member(const char* name, std::size_t offset) {
    return {name,           offset,
            sizeof(T),      sizeof(std::remove_all_extents_t<T>),
            std::rank_v<T>, {std::extent_v<T, 0>, std::extent_v<T, 1>, std::extent_v<T, 2>}};
}

#define MORVANIC_SPACE_MEMBER(member)                                                              \
    describe_member<decltype(kernel_space::member)>(#member, offsetof(kernel_space, member))

// In declaration order.
inline constexpr space_member space_members[] = {
    MORVANIC_SPACE_MEMBER(u),         MORVANIC_SPACE_MEMBER(v),
    MORVANIC_SPACE_MEMBER(w),         MORVANIC_SPACE_MEMBER(x),
    MORVANIC_SPACE_MEMBER(y),         MORVANIC_SPACE_MEMBER(z),
    MORVANIC_SPACE_MEMBER(g),         MORVANIC_SPACE_MEMBER(du1),
    MORVANIC_SPACE_MEMBER(du2),       MORVANIC_SPACE_MEMBER(du3),
    MORVANIC_SPACE_MEMBER(grd),       MORVANIC_SPACE_MEMBER(dex),
    MORVANIC_SPACE_MEMBER(xi),        MORVANIC_SPACE_MEMBER(ex),
    MORVANIC_SPACE_MEMBER(ex1),       MORVANIC_SPACE_MEMBER(dex1),
    MORVANIC_SPACE_MEMBER(vx),        MORVANIC_SPACE_MEMBER(xx),
    MORVANIC_SPACE_MEMBER(rx),        MORVANIC_SPACE_MEMBER(rh),
    MORVANIC_SPACE_MEMBER(vsp),       MORVANIC_SPACE_MEMBER(vstp),
    MORVANIC_SPACE_MEMBER(vxne),      MORVANIC_SPACE_MEMBER(vxnd),
    MORVANIC_SPACE_MEMBER(ve3),       MORVANIC_SPACE_MEMBER(vlr),
    MORVANIC_SPACE_MEMBER(vlin),      MORVANIC_SPACE_MEMBER(b5),
    MORVANIC_SPACE_MEMBER(plan),      MORVANIC_SPACE_MEMBER(d),
    MORVANIC_SPACE_MEMBER(sa),        MORVANIC_SPACE_MEMBER(sb),
    MORVANIC_SPACE_MEMBER(p),         MORVANIC_SPACE_MEMBER(px),
    MORVANIC_SPACE_MEMBER(cx),        MORVANIC_SPACE_MEMBER(vy),
    MORVANIC_SPACE_MEMBER(vh),        MORVANIC_SPACE_MEMBER(vf),
    MORVANIC_SPACE_MEMBER(vg),        MORVANIC_SPACE_MEMBER(vs),
    MORVANIC_SPACE_MEMBER(za),        MORVANIC_SPACE_MEMBER(zp),
    MORVANIC_SPACE_MEMBER(zq),        MORVANIC_SPACE_MEMBER(zr),
    MORVANIC_SPACE_MEMBER(zm),        MORVANIC_SPACE_MEMBER(zb),
    MORVANIC_SPACE_MEMBER(zu),        MORVANIC_SPACE_MEMBER(zv),
    MORVANIC_SPACE_MEMBER(zz),        MORVANIC_SPACE_MEMBER(b),
    MORVANIC_SPACE_MEMBER(c),         MORVANIC_SPACE_MEMBER(h),
    MORVANIC_SPACE_MEMBER(u1),        MORVANIC_SPACE_MEMBER(u2),
    MORVANIC_SPACE_MEMBER(u3),        MORVANIC_SPACE_MEMBER(scalars),
    MORVANIC_SPACE_MEMBER(e),         MORVANIC_SPACE_MEMBER(f),
    MORVANIC_SPACE_MEMBER(ix),        MORVANIC_SPACE_MEMBER(ir),
    MORVANIC_SPACE_MEMBER(zone),      MORVANIC_SPACE_MEMBER(x_saved),
    MORVANIC_SPACE_MEMBER(w_saved),   MORVANIC_SPACE_MEMBER(px_saved),
    MORVANIC_SPACE_MEMBER(p_saved),   MORVANIC_SPACE_MEMBER(h_saved),
    MORVANIC_SPACE_MEMBER(rh_saved),  MORVANIC_SPACE_MEMBER(vxne_saved),
    MORVANIC_SPACE_MEMBER(zr_saved),  MORVANIC_SPACE_MEMBER(zu_saved),
    MORVANIC_SPACE_MEMBER(zv_saved),  MORVANIC_SPACE_MEMBER(zz_saved),
    MORVANIC_SPACE_MEMBER(za_saved),  MORVANIC_SPACE_MEMBER(stb5_saved),
    MORVANIC_SPACE_MEMBER(xx0_saved),
};

#undef MORVANIC_SPACE_MEMBER

// The table must cover the record byte for byte: a member added to kernel_space and not
// here stops the build instead of going unnamed.
constexpr bool space_members_cover_the_record() {
    // The offset at which the next table entry must start.
    std::size_t next = 0;
    for (const space_member& m : space_members) {
        // Fails on a missing or misplaced entry, and also on padding between two members.
        if (m.offset != next) {
            return false;
        }
        next += m.size;
    }
    // Catches what the loop cannot see: members missing after the last entry, or padding at the
    // end of the record.
    return next == sizeof(kernel_space);
}
static_assert(space_members_cover_the_record());

// The named positions of kernel_space::scalars.
struct scalar_name {
    int position;
    const char* name;
};

// Takes the position and the printed text from one token, so the two cannot drift apart.
#define MORVANIC_SCALAR_NAME(name)                                                                 \
    scalar_name {                                                                                  \
        scalar::name, #name                                                                        \
    }

// Unlike the member table, this one is not checked for completeness: a position without an entry
// is printed with its subscript alone.
inline constexpr scalar_name scalar_names[] = {
    MORVANIC_SCALAR_NAME(a11),    MORVANIC_SCALAR_NAME(a12),  MORVANIC_SCALAR_NAME(a13),
    MORVANIC_SCALAR_NAME(a21),    MORVANIC_SCALAR_NAME(a22),  MORVANIC_SCALAR_NAME(a23),
    MORVANIC_SCALAR_NAME(a31),    MORVANIC_SCALAR_NAME(a32),  MORVANIC_SCALAR_NAME(a33),
    MORVANIC_SCALAR_NAME(c0),     MORVANIC_SCALAR_NAME(dk),   MORVANIC_SCALAR_NAME(dm22),
    MORVANIC_SCALAR_NAME(dm23),   MORVANIC_SCALAR_NAME(dm24), MORVANIC_SCALAR_NAME(dm25),
    MORVANIC_SCALAR_NAME(dm26),   MORVANIC_SCALAR_NAME(dm27), MORVANIC_SCALAR_NAME(dm28),
    MORVANIC_SCALAR_NAME(expmax), MORVANIC_SCALAR_NAME(flx),  MORVANIC_SCALAR_NAME(q),
    MORVANIC_SCALAR_NAME(r),      MORVANIC_SCALAR_NAME(s),    MORVANIC_SCALAR_NAME(sig),
    MORVANIC_SCALAR_NAME(stb5),   MORVANIC_SCALAR_NAME(t),    MORVANIC_SCALAR_NAME(xnm),
};

#undef MORVANIC_SCALAR_NAME

// The element that holds byte `offset` of the record, as "vy[1][7]" or "scalars[35] (stb5)".
inline std::string space_element_at(std::size_t offset) {
    for (const space_member& m : space_members) {
        if (offset < m.offset || offset >= m.offset + m.size) {
            continue;
        }
        // The last index varies fastest.
        std::size_t index = (offset - m.offset) / m.element_size;
        // The division above rounds down, so any byte of an element leads to that element. With
        // extents {2, 3}, index 5 gives 5 % 3 = 2 for the last subscript, then 5 / 3 = 1 for the
        // first: "[1][2]". Only the first rank entries are used, so an extent of 0 is never a
        // divisor.
        std::size_t subscripts[3] = {};
        for (std::size_t dim = m.rank; dim-- > 0;) {
            subscripts[dim] = index % m.extents[dim];
            index /= m.extents[dim];
        }
        std::string element = m.name;
        for (std::size_t dim = 0; dim < m.rank; ++dim) {
            element += '[';
            element += std::to_string(subscripts[dim]);
            element += ']';
        }
        // The offset identifies the member, as no two entries of the table share one.
        if (m.offset == offsetof(kernel_space, scalars)) {
            for (const scalar_name& named : scalar_names) {
                if (static_cast<std::size_t>(named.position) == subscripts[0]) {
                    element += std::string(" (") + named.name + ")";
                }
            }
        }
        return element;
    }
    // Reached for offsets from sizeof(kernel_space) up, which includes the "no difference" result
    // of first_differing_byte.
    return "byte " + std::to_string(offset) + " (outside the record)";
}

// Views of a record's bytes and where two of them first differ (the size when they do not).
inline std::span<const std::byte> space_bytes_of(const kernel_space& space) {
    // A view, not a copy: it must not outlive the record.
    return std::as_bytes(std::span(&space, 1));
}

// Searches the half-open range from..to, where to must not exceed the record's size. The result
// counts from the start of the record, not from `from`, so it can go straight to space_element_at.
inline std::size_t first_differing_byte(const kernel_space& a, const kernel_space& b,
                                        std::size_t from = 0,
                                        std::size_t to = sizeof(kernel_space)) {
    const std::span<const std::byte> x = space_bytes_of(a);
    const std::span<const std::byte> y = space_bytes_of(b);
    for (std::size_t i = from; i < to; ++i) {
        if (x[i] != y[i]) {
            return i;
        }
    }
    // No byte has this offset, so it cannot be mistaken for a hit; with a narrower range it says
    // nothing about bytes outside it.
    return sizeof(kernel_space);
}

// Every member in which two records differ, each with its first differing element:
// "b5[0], scalars[35]". Empty when the records are equal.
inline std::string differing_members(const kernel_space& a, const kernel_space& b) {
    std::string list;
    for (const space_member& m : space_members) {
        // Limiting the search to one member keeps an early difference from hiding those in later
        // members.
        const std::size_t at = first_differing_byte(a, b, m.offset, m.offset + m.size);
        if (at != sizeof(kernel_space)) {
            list += (list.empty() ? "" : ", ") + space_element_at(at);
        }
    }
    return list;
}
