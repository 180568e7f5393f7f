#include <cstdio>

int main(int argc, char** argv) {
    std::puts("crownland: nothing to show yet");
    return 0;
}
