// SPDX-License-Identifier: GPL-2.0-or-later
// The floor of tarnelo's start-up: a bare SDL window with the same hints and
// the same size rule, drawn through its own surface as tarnelo's is, showing
// one picture (grey with bands of yellow, as the title is mostly grey) and
// then waiting for events. It does nothing of its own: no data files, no zone map,
// no cursor, no text. bench/window_bench.sh times it beside tarnelo.
#include <SDL2/SDL.h>

#include <algorithm>

int main() {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,wayland");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return 1;
    // tarnelo's rule: the largest width in steps of 32 within 9/10 of the
    // usable screen, a whole multiple of 640 when that comes within 1/8.
    int w = 640, h = 480;
    SDL_Rect r;
    if (SDL_GetDisplayUsableBounds(0, &r) == 0) {
        const int fit = std::min(r.w * 9 / 10, r.h * 9 / 10 * 640 / 480) / 32 * 32;
        if (fit > 640) {
            const int n = fit / 640;
            w = 8 * n * 640 >= 7 * fit ? n * 640 : fit;
            h = w * 480 / 640;
        }
    }
    SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                          SDL_WINDOW_RESIZABLE);
    SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr;
    if (!surface) return 1;
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0x55, 0x55, 0x55));
    for (int band = 0; band < 4; ++band) {
        const SDL_Rect yellow{0, h * (80 + 80 * band) / 480, w, h * 40 / 480};
        SDL_FillRect(surface, &yellow, SDL_MapRGB(surface->format, 0xFF, 0xFF, 0x55));
    }
    SDL_UpdateWindowSurface(window);
    SDL_Event e;
    while (SDL_WaitEvent(&e))
        if (e.type == SDL_QUIT) break;
    SDL_Quit();
    return 0;
}
