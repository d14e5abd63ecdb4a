/* A program of another project that uses libdorvel: it solves a few
 * questions, one by one and as an array, looks up the model, and prints
 * every answer with its bits, so that builds on different systems and
 * against different forms of the library can be compared line by line. */
#define __USE_MINGW_ANSI_STDIO 1 /* C99 printf on Windows too */
#include <dorvel/dorvel.h>
#include <inttypes.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

#if DORVEL_VERSION_NUMBER < 10000
#error "dorvel 1.0.0 or later is needed"
#endif

struct question {
  double accuracy, circles, w300, w100, w50;
};

static const struct question questions[] = {
    {0.95, 1000, 30, 80, 130}, {0.9, 500, 16, 50, 90},        {0.99, 2000, 20, 60, 100},
    {0, 1000, 30, 80, 130},    {0.95, INFINITY, 30, 80, 130}, {-0.5, 1000, 30, 80, 130},
    {1.5, 1000, 10, 20, 30},   {0.95, 1000, 30, 80, NAN},     {0.95, 0, 30, 80, 130},
};
#define COUNT (sizeof questions / sizeof questions[0])

static uint64_t bits_of(double value) {
  uint64_t bits;
  memcpy(&bits, &value, sizeof bits);
  return bits;
}

int main(void) {
  double accuracy[COUNT], circles[COUNT], w300[COUNT], w100[COUNT], w50[COUNT], xs[COUNT];
  int32_t statuses[COUNT];
  size_t i, failed;
  printf("dorvel %s\n", dorvel_version());
  for (i = 0; i < COUNT; ++i) {
    const struct question* q = &questions[i];
    double x = -1.0, model = -1.0;
    int32_t status = dorvel_solve(q->accuracy, q->circles, q->w300, q->w100, q->w50, &x);
    if (status == DORVEL_OK) {
      dorvel_accuracy(x, q->circles, q->w300, q->w100, q->w50, &model);
      printf("a:%f x=%016" PRIx64 " model=%016" PRIx64 "\n", x, bits_of(x), bits_of(model));
    } else {
      printf("status %d (%s)\n", (int)status, dorvel_status_text(status));
    }
    accuracy[i] = q->accuracy;
    circles[i] = q->circles;
    w300[i] = q->w300;
    w100[i] = q->w100;
    w50[i] = q->w50;
    xs[i] = -1.0;
  }
  failed = dorvel_solve_array(COUNT, accuracy, circles, w300, w100, w50, xs, statuses);
  printf("array: %u failed:", (unsigned)failed);
  for (i = 0; i < COUNT; ++i) printf(" %d:%016" PRIx64, (int)statuses[i], bits_of(xs[i]));
  printf("\n");
  return 0;
}
