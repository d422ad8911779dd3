#include "shell/Application.h"

int main(int argc, char** argv) {
    return orvella::orvellaMain(argc, argv);
}
