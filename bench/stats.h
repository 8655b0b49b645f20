// Medians and their bootstrap intervals over paired rounds.
#pragma once
#include <functional>
#include <vector>

struct Estimate {
  double median = 0;
  double low = 0;   // 95% interval, percentile bootstrap
  double high = 0;
};

double Median(std::vector<double> v);

// The median of the values, with the interval from resampling them
// (2,000 resamples, a fixed seed: the same data gives the same interval).
Estimate MedianWithInterval(const std::vector<double>& values);

// Per round, a[i] / b[i]; then the median ratio and its interval.
Estimate MedianRatio(const std::vector<double>& a, const std::vector<double>& b);
