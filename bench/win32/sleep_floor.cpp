// The floor of the Windows build's idle CPU: 1000 wake-ups a second and nothing else, built
// and run like fontpick.exe (the 1 ms timer period the program asks for, then Sleep(1)).
#include <windows.h>
// After windows.h, which it needs.
#include <mmsystem.h>

int main() {
  timeBeginPeriod(1);
  volatile unsigned frames = 0;
  for (;;) {
    Sleep(1);
    frames = frames + 1;
  }
}
