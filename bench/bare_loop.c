/* The floor of the program's idle CPU share: 1000 wake-ups a second, each doing a trivial
   frame, with the same sleep the runtime's sleep_ms(1) makes. */
#include <time.h>

volatile unsigned frames_done; /* the trivial frame's work, kept by volatile */

int main(void) {
  const struct timespec one_ms = {0, 1000000};
  for (;;) {
    ++frames_done;
    nanosleep(&one_ms, 0);
  }
}
