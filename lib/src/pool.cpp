// Placeholder until the pool lands.
#include "dorvel/dorvel.h"

extern "C" {
DORVEL_API int32_t dorvel_pool_new(int, dorvel_pool**) {
  return DORVEL_STATUS_UNRESOLVED;
}
DORVEL_API void dorvel_pool_free(dorvel_pool*) {}
DORVEL_API int32_t dorvel_pool_add(dorvel_pool*, double, double, double, double, double, double,
                                   double) {
  return DORVEL_STATUS_UNRESOLVED;
}
DORVEL_API int32_t dorvel_pool_remove(dorvel_pool*, double, double, double, double, double, double,
                                      double) {
  return DORVEL_STATUS_UNRESOLVED;
}
DORVEL_API int32_t dorvel_pool_merge(dorvel_pool*, const dorvel_pool*) {
  return DORVEL_STATUS_UNRESOLVED;
}
DORVEL_API int32_t dorvel_pool_save(const dorvel_pool*, void*, size_t, size_t*) {
  return DORVEL_STATUS_UNRESOLVED;
}
DORVEL_API int32_t dorvel_pool_load(const void*, size_t, dorvel_pool**) {
  return DORVEL_STATUS_UNRESOLVED;
}
DORVEL_API int32_t dorvel_pool_estimate(const dorvel_pool*, dorvel_pool_result*) {
  return DORVEL_STATUS_UNRESOLVED;
}
DORVEL_API size_t dorvel_pool_add_columns(dorvel_pool*, size_t n, dorvel_column, dorvel_column,
                                          dorvel_column, dorvel_column, dorvel_column,
                                          dorvel_column, dorvel_column, int32_t*) {
  return n;
}
}
