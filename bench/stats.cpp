/*
 * Sorts and interpolates to get percentiles, and resamples to put an interval around a median.
 * MedianRatio reduces its pairs to ratios and hands them to MedianWithInterval, which takes median
 * and bounds alike from Percentile.
 */
#include "bench/stats.h"

#include <algorithm>
#include <random>

namespace {

constexpr int kResamples = 2000;

double Percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  // Without this, size() - 1 would wrap on an empty vector.
  if (v.empty()) return 0;
  // Four values at p 0.5 give 1.5, halfway between v[1] and v[2].
  double at = p * static_cast<double>(v.size() - 1);
  size_t lo = static_cast<size_t>(at);
  size_t hi = std::min(lo + 1, v.size() - 1);
  double frac = at - static_cast<double>(lo);
  return v[lo] * (1 - frac) + v[hi] * frac;
}

}  // namespace

double Median(std::vector<double> v) { return Percentile(std::move(v), 0.5); }

Estimate MedianWithInterval(const std::vector<double>& values) {
  Estimate e;
  e.median = Median(values);
  if (values.size() < 2) {
    e.low = e.high = e.median;
    return e;
  }
  std::mt19937_64 rng(17);
  std::uniform_int_distribution<size_t> pick(0, values.size() - 1);
  std::vector<double> medians, resample(values.size());
  medians.reserve(kResamples);
  for (int r = 0; r < kResamples; ++r) {
    for (double& x : resample) x = values[pick(rng)];
    medians.push_back(Median(resample));
  }
  e.low = Percentile(medians, 0.025);
  e.high = Percentile(medians, 0.975);
  return e;
}

Estimate MedianRatio(const std::vector<double>& a, const std::vector<double>& b) {
  std::vector<double> ratios;
  // Pairs with b at zero or below are dropped; with none left the estimate is all zeros.
  for (size_t i = 0; i < a.size() && i < b.size(); ++i)
    if (b[i] > 0) ratios.push_back(a[i] / b[i]);
  return MedianWithInterval(ratios);
}
