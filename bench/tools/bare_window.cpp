// SPDX-License-Identifier: GPL-2.0-or-later
// The floor of tarnelo's start-up: a bare SDL window with the same hints, the
// same size rule and the same streaming texture, showing one picture of
// 640x480 (grey with a band of yellow, as the title is mostly grey) and then
// waiting for events. It does nothing of its own: no data files, no zone map,
// no cursor, no text. bench/window_bench.sh times it beside tarnelo.
#include <SDL2/SDL.h>

#include <algorithm>
#include <vector>

int main() {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,wayland");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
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
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
    SDL_Texture* texture = renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                                        SDL_TEXTUREACCESS_STREAMING, 640, 480)
                                    : nullptr;
    if (!texture) return 1;
    std::vector<Uint32> picture(640 * 480, 0xFF555555u);
    for (int y = 80; y < 400; ++y)
        for (int x = 0; x < 640; ++x)
            if ((y / 40) % 2 == 0) picture[size_t(y) * 640 + size_t(x)] = 0xFFFFFF55u;
    SDL_UpdateTexture(texture, nullptr, picture.data(), 640 * 4);
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
    SDL_Event e;
    while (SDL_WaitEvent(&e))
        if (e.type == SDL_QUIT) break;
    SDL_Quit();
    return 0;
}
