// The yardstick of the window's start: the least a program can do to show a
// window of the same size and kind (SDL, an OpenGL 3.2 core context, one
// clear and one swap), timed as the program times its own start. It prints
// the same lines as `ondrel` with ONDREL_TRACE_START set, then keeps the
// window for a moment so that a screen probe can see it.
//   minimal_window [milliseconds to keep the window, 300 by default]
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include <SDL.h>
#include <SDL_opengl.h>

namespace {

void trace(const char* step) {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    std::fprintf(stderr, "ondrel-start %lld.%09ld %s\n", static_cast<long long>(ts.tv_sec),
                 ts.tv_nsec, step);
}

}  // namespace

int main(int argc, char** argv) {
    trace("main");
    const int keep = argc > 1 ? std::atoi(argv[1]) : 300;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_Window* window =
        SDL_CreateWindow("minimal", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1380, 860,
                         SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window == nullptr) return 1;
    trace("window-created");
    SDL_GLContext gl = SDL_GL_CreateContext(window);
    if (gl == nullptr) return 1;
    SDL_GL_MakeCurrent(window, gl);
    SDL_GL_SetSwapInterval(1);
    trace("gl-context");
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
    }
    glClearColor(0.07F, 0.09F, 0.12F, 1.0F);
    glClear(GL_COLOR_BUFFER_BIT);
    SDL_GL_SwapWindow(window);
    trace("whole-frame-shown");
    SDL_Delay(static_cast<Uint32>(keep));
    SDL_GL_DeleteContext(gl);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
