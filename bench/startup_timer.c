/* Times two programs answering the same input, run after run in strict
 * alternation, and prints the median wall time of each and their ratio.
 *
 * Every run is a fresh process started with posix_spawn, its standard
 * input opened on the input file and its output sent to /dev/null, as a
 * shell would run `program < input > /dev/null` but without the shell.
 * Alternating the two programs run by run keeps slow drifts of the machine
 * (other load, frequency changes) out of the ratio; a run of one program
 * after all runs of the other would take them in.
 *
 * Usage: startup_timer INPUT RUNS PROGRAM FLOOR
 * Output, one line each: "program <median ms> <p10 ms> <p90 ms>", the same
 * for "floor", then "ratio <median program / median floor>". */
#define _GNU_SOURCE
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>

extern char** environ;

static double NowMs(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec * 1e3 + (double)t.tv_nsec / 1e6;
}

/* Wall time of one run in milliseconds, or a negative value when the
 * program cannot be started or does not end normally. */
static double TimeOneRun(const char* program, const char* input) {
  posix_spawn_file_actions_t files;
  if (posix_spawn_file_actions_init(&files) != 0) return -1.0;
  posix_spawn_file_actions_addopen(&files, 0, input, O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
  char* argv[2] = {(char*)program, NULL};
  pid_t pid;
  int status = 0;
  const double start = NowMs();
  const int spawned = posix_spawn(&pid, program, &files, NULL, argv, environ);
  if (spawned == 0 && waitpid(pid, &status, 0) < 0) status = -1;
  const double end = NowMs();
  posix_spawn_file_actions_destroy(&files);
  if (spawned != 0 || status == -1 || !WIFEXITED(status)) return -1.0;
  return end - start;
}

static int CompareDoubles(const void* a, const void* b) {
  const double x = *(const double*)a;
  const double y = *(const double*)b;
  return x < y ? -1 : x > y;
}

static double Quantile(const double* sorted, long n, double q) {
  return sorted[(long)(q * (double)(n - 1) + 0.5)];
}

int main(int argc, char** argv) {
  if (argc != 5) {
    fprintf(stderr, "usage: %s INPUT RUNS PROGRAM FLOOR\n", argv[0]);
    return 2;
  }
  const char* input = argv[1];
  const long runs = strtol(argv[2], NULL, 10);
  const char* programs[2] = {argv[3], argv[4]};
  const char* labels[2] = {"program", "floor"};
  if (runs < 1) {
    fprintf(stderr, "startup_timer: RUNS must be at least 1\n");
    return 2;
  }
  double* times[2] = {malloc((size_t)runs * sizeof(double)), malloc((size_t)runs * sizeof(double))};
  if (times[0] == NULL || times[1] == NULL) return 1;

  /* Warm-up: file caches, page cache of both executables. */
  for (int i = 0; i < 50; ++i) {
    for (int p = 0; p < 2; ++p) {
      if (TimeOneRun(programs[p], input) < 0) {
        fprintf(stderr, "startup_timer: cannot run %s\n", programs[p]);
        return 1;
      }
    }
  }
  /* Each pair of runs changes which program goes first. */
  for (long i = 0; i < runs; ++i) {
    for (int k = 0; k < 2; ++k) {
      const int p = (int)((i + k) % 2);
      times[p][i] = TimeOneRun(programs[p], input);
      if (times[p][i] < 0) {
        fprintf(stderr, "startup_timer: %s failed\n", programs[p]);
        return 1;
      }
    }
  }
  double median[2];
  for (int p = 0; p < 2; ++p) {
    qsort(times[p], (size_t)runs, sizeof(double), CompareDoubles);
    median[p] = Quantile(times[p], runs, 0.5);
    printf("%s %.4f %.4f %.4f\n", labels[p], median[p], Quantile(times[p], runs, 0.1),
           Quantile(times[p], runs, 0.9));
  }
  printf("ratio %.4f\n", median[0] / median[1]);
  free(times[0]);
  free(times[1]);
  return 0;
}
