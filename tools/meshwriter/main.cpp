// Writes the game's own models. Usage: meshwriter <folder>
#include <cstdio>

int main(int argc, char** argv) {
    std::fprintf(stderr, "usage: meshwriter <data/meshes folder>\n");
    return 2;
}
