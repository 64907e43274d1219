#pragma once
// The one-entry evaluation cache of the sampled and calculator functions.
#include "content/Function.h"

namespace tavro {

// Fills the cache at construction: the cached input is set below the
// domain, so the first evaluation (evaluate(in, out), the function's cached
// one) at the domain's start misses and stores its result.
template <class Evaluate>
void PrimeEvaluationCache(int inputs, const double (*domain)[2], double *cacheIn, Evaluate &&evaluate) {
    double in[Function::kMaxInputs];
    for (int i = 0; i < inputs; ++i) {
        cacheIn[i] = domain[i][0] - 1;
        in[i] = domain[i][0];
    }
    double out[Function::kMaxOutputs];
    evaluate(in, out);
}

}  // namespace tavro
