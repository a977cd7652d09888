/* The floor the design sets for the program's CPU share in a window: a frame loop that sleeps
   1 ms per frame and a presentation thread woken on an absolute 10 ms cadence, nothing else.
   Given a file name, each frame also does what every dialog frame must at the least: clear the
   six panels of the dialog (one memset per row) and open, read and close the previewed file.

     design_floor            the idle floor
     design_floor FILE       the dialog's floor, previewing FILE */
#include <fcntl.h>
#include <pthread.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

enum { kWidth = 640, kHeight = 480 };

static unsigned char screen[kWidth * kHeight];
static unsigned char file_bytes[64 * 1024];
volatile unsigned steps_done; /* the step's work, kept by volatile */

struct panel {
  int x, y, w, h;
};
static const struct panel panels[] = {
    {30, 90, 380, 300},  {410, 90, 20, 300}, {30, 410, 400, 20},
    {440, 90, 170, 300}, {520, 410, 80, 16}, {520, 430, 80, 16},
};

static void* present(void* unused) {
  (void)unused;
  struct timespec due;
  clock_gettime(CLOCK_MONOTONIC, &due);
  for (;;) {
    due.tv_nsec += 10000000;
    if (due.tv_nsec >= 1000000000) {
      due.tv_nsec -= 1000000000;
      ++due.tv_sec;
    }
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, 0);
    ++steps_done;
  }
  return 0;
}

int main(int argc, char** argv) {
  const char* file = argc > 1 ? argv[1] : 0;
  pthread_t thread;
  if (pthread_create(&thread, 0, present, 0) != 0) return 1;
  const struct timespec one_ms = {0, 1000000};
  for (;;) {
    if (file) {
      for (unsigned i = 0; i < sizeof panels / sizeof panels[0]; ++i) {
        const struct panel* p = &panels[i];
        for (int y = p->y; y < p->y + p->h; ++y) memset(screen + y * kWidth + p->x, 0, p->w);
      }
      const int fd = open(file, O_RDONLY);
      if (fd >= 0) {
        if (read(fd, file_bytes, sizeof file_bytes) < 0) file_bytes[0] = 0;
        close(fd);
      }
      __asm__ volatile("" : : "r"(screen), "r"(file_bytes) : "memory");
    }
    nanosleep(&one_ms, 0);
  }
}
