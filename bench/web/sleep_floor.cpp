// The floor of a program frame in the browser: a loop that does nothing but sleep_ms(1)'s
// emscripten_sleep, so each timer callback is only the browser's timer and Asyncify's rewind
// and unwind. bench/web/browser_bench.mjs times its callbacks beside the real program's.
#include <emscripten.h>

int main() {
  for (;;) emscripten_sleep(1);
}
