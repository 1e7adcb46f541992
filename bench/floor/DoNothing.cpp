// The floor of a whole-process start: a C++ program of the game's build flags
// that does nothing. bench/headless-start.sh times the empty headless run
// against it.

int main() {
    return 0;
}
