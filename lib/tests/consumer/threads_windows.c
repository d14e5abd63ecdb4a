/* dorvel.dll under threads: eight threads that start together, as the
 * process's first calls, each solving the same questions, then 200 threads
 * that come and go, must all answer bit for bit as the main thread alone. */
#include <dorvel/dorvel.h>
#include <stdio.h>
#include <string.h>
#include <windows.h>

#define QUESTIONS 500
#define THREADS 8

static double answers[THREADS][QUESTIONS];
static HANDLE start;

static void question(int i, double* accuracy, double* circles, double* w300) {
  *accuracy = 0.85 + 0.0003 * i;
  *circles = 200 + 7 * i;
  *w300 = 20 + (i % 40);
}

static void solve_all(double* out) {
  int i;
  for (i = 0; i < QUESTIONS; ++i) {
    double a, n, w;
    question(i, &a, &n, &w);
    out[i] = -1.0;
    if (dorvel_solve(a, n, w, 2 * w + 20, 3 * w + 40, &out[i]) != DORVEL_OK) out[i] = -2.0;
  }
}

static DWORD WINAPI racer(LPVOID index) {
  WaitForSingleObject(start, INFINITE);
  solve_all(answers[(size_t)index]);
  return 0;
}

static DWORD WINAPI one_solve(LPVOID out) {
  dorvel_solve(0.95, 1000, 30, 80, 130, (double*)out);
  return 0;
}

int main(void) {
  HANDLE threads[THREADS];
  double alone[QUESTIONS], typical, x;
  size_t t;
  int i, wrong = 0;
  start = CreateEventA(NULL, TRUE, FALSE, NULL);
  for (t = 0; t < THREADS; ++t) threads[t] = CreateThread(NULL, 0, racer, (LPVOID)t, 0, NULL);
  SetEvent(start);
  WaitForMultipleObjects(THREADS, threads, TRUE, INFINITE);
  solve_all(alone);
  for (t = 0; t < THREADS; ++t) {
    CloseHandle(threads[t]);
    if (memcmp(answers[t], alone, sizeof alone) != 0) ++wrong;
  }
  dorvel_solve(0.95, 1000, 30, 80, 130, &typical);
  for (i = 0; i < 200; ++i) {
    HANDLE thread;
    x = -1.0;
    thread = CreateThread(NULL, 0, one_solve, &x, 0, NULL);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    if (memcmp(&x, &typical, sizeof x) != 0) ++wrong;
  }
  printf("%s: %d threads of %d answered otherwise\n", wrong ? "FAIL" : "OK", wrong, THREADS + 200);
  return wrong != 0;
}
