// Shared set-up of the solver tests: a runtime context and helpers to
// initialise the module from a clean state.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "dorvel/runtime.h"
#include "dorvel/solver.h"
#include "module_state.h"
#include "test_support.h"

using dorvel_internal::testing::BitsOf;

class SolverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // One context for the whole run: the runtime never frees contexts.
    if (context_ == nullptr) context_ = CreateRuntimeContext(kRuntimeInterfaceVersion);
    ASSERT_NE(context_, nullptr);
    Uninitialize_dorvel(context_);
    ASSERT_EQ(Initialize_dorvel(context_), 0);
  }

  // The model at x for the given circles and windows.
  double Model(double x, double circles, double w300, double w100, double w50) {
    double y = -1.0;
    EXPECT_EQ(dorvel_internal::solver::AccuracyModel(context_, x, circles, w300, w100, w50, &y), 0);
    return y;
  }

  static RuntimeContext context_;
};

inline RuntimeContext SolverTest::context_ = nullptr;
