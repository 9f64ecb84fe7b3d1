#include <cstdio>

int main() {
    std::printf("slotgame: nothing to play yet\n");
    return 0;
}
