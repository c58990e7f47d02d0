// Entry point of the morvanic-benchmark command-line program.

#include "app/front_end.h"

int main(int argc, char** argv) {
    return run_program(argc, argv);
}
