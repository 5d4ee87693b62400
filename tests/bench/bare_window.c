// The platform's own share of the benchmark's figures: a program that opens the game's window
// and GL context (and, with "sound", the sound device as the game opens it), clears every frame
// and draws nothing else. Its launch -> first frame and anonymous memory are what any program
// on this driver pays before drawing a thing; the game's figures are read against them.
//
// Usage: bare_window FRAMES [sound]   (VELNOR_LAUNCH_NS: the launcher's CLOCK_REALTIME in ns)
#include <AL/alc.h>
#include <AL/alext.h>
#include <SDL.h>
#include <SDL_opengl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static double anonymousMb(void) {
  FILE* f = fopen("/proc/self/smaps_rollup", "r");
  if (!f) return -1;
  char line[256];
  double kb = -1;
  while (fgets(line, sizeof line, f))
    if (sscanf(line, "Anonymous: %lf", &kb) == 1) break;
  fclose(f);
  return kb < 0 ? -1 : kb / 1024.0;
}

int main(int argc, char** argv) {
  const int frames = argc > 1 ? atoi(argv[1]) : 300;
  const int sound = argc > 2 && strcmp(argv[2], "sound") == 0;
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) return 1;
  // The attributes the game asks for.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_Window* w = SDL_CreateWindow("bare window", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 540, 960,
                                   SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  SDL_GLContext c = w ? SDL_GL_CreateContext(w) : NULL;
  if (!c) {
    fprintf(stderr, "no GL 3.3 context: %s\n", SDL_GetError());
    return 1;
  }
  SDL_GL_SetSwapInterval(0);
  ALCdevice* device = NULL;
  ALCcontext* context = NULL;
  if (sound) {
    const ALCint attrs[] = {ALC_MAX_AUXILIARY_SENDS, 0, ALC_MONO_SOURCES, 60, ALC_STEREO_SOURCES, 4, 0};
    device = alcOpenDevice(NULL);
    context = device ? alcCreateContext(device, attrs) : NULL;
    if (!context || !alcMakeContextCurrent(context)) {
      fprintf(stderr, "no sound device\n");
      return 1;
    }
  }
  void (*clearColor)(GLfloat, GLfloat, GLfloat, GLfloat) = SDL_GL_GetProcAddress("glClearColor");
  void (*clear)(GLbitfield) = SDL_GL_GetProcAddress("glClear");
  void (*finish)(void) = SDL_GL_GetProcAddress("glFinish");
  const char* t0 = getenv("VELNOR_LAUNCH_NS");
  Uint64 next = SDL_GetPerformanceCounter();
  const Uint64 step = SDL_GetPerformanceFrequency() / 60;
  for (int f = 0; f < frames; ++f) {
    SDL_Event e;
    while (SDL_PollEvent(&e))
      if (e.type == SDL_QUIT) f = frames;
    clearColor(0.05f, 0.06f, 0.12f, 1.0f);
    clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    finish();  // as the game's benchmark does each frame
    SDL_GL_SwapWindow(w);
    if (f == 0 && t0) {
      struct timespec ts;
      clock_gettime(CLOCK_REALTIME, &ts);
      printf("launch -> first frame %6.1f ms\n", ((double)ts.tv_sec * 1e9 + (double)ts.tv_nsec - strtod(t0, NULL)) / 1e6);
    }
    next += step;
    const Uint64 now = SDL_GetPerformanceCounter();
    if (next > now) SDL_Delay((Uint32)((next - now) * 1000 / SDL_GetPerformanceFrequency()));
  }
  printf("anonymous memory   %8.1f MB\n", anonymousMb());
  if (context) {
    alcMakeContextCurrent(NULL);
    alcDestroyContext(context);
  }
  if (device) alcCloseDevice(device);
  SDL_GL_DeleteContext(c);
  SDL_DestroyWindow(w);
  SDL_Quit();
  return 0;
}
