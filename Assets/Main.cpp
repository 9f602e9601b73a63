// The game's entry point: the engine's application loop over the game's scenes.
#include "App.h"

int main(int argc, char** argv) {
    return eng::RunApp(argc, argv);
}
