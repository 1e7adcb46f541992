// The floor of a whole-process start: a C++ program of the game's build flags
// that does nothing. BM_HeadlessEmptySceneProcess (bench/EngineBench.cpp)
// times the empty headless run against it, as BM_DoNothingProcess.

int main() {
    return 0;
}
