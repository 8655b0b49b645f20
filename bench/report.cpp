/*
 * Prepares what the sections share before a run and formats what they print after it. The
 * environment and file-time helpers set up the commands; the column helpers then pull one figure
 * per round out of the samples, and the text helpers turn such lists into cells that Row prints as
 * a line of the Markdown table. Columns keep the order of the rounds, so two taken from the same
 * samples can be compared index by index.
 */
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <ctime>

#include "bench/sections.h"

std::vector<std::string> BenchEnvironment(const Options& o, bool recordOff) {
  std::vector<std::string> changes = {"XDG_STATE_HOME=" + o.dir + "/state"};
  changes.push_back(recordOff ? "TARNWICK_LOG=" : "-TARNWICK_LOG");
  return EnvironmentWith(changes);
}

void StampYesterday(const std::string& path) {
  timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;
  // Two full days back, 172,800 seconds, so the file's date falls before today at any hour;
  // UTIME_OMIT above leaves the access time as it was.
  times[1].tv_sec = time(nullptr) - 86400 * 2;
  times[1].tv_nsec = 0;
  utimensat(AT_FDCWD, path.c_str(), times, 0);
}

void Row(const std::string& measure, const std::string& tw, const std::string& ref, const std::string& value,
         const std::string& target) {
  std::printf("| %s | %s | %s | %s | %s |\n", measure.c_str(), tw.c_str(), ref.c_str(), value.c_str(),
              target.c_str());
  // Standard output is fully buffered when it goes to a file or pipe; the flush lets each row
  // appear as soon as it is measured.
  std::fflush(stdout);
}

std::string Interval(const Estimate& e, const char* format) {
  char buf[160];
  // The format is used three times, so "%.3f" becomes "%.3f [%.3f, %.3f]"; it must take exactly
  // one double.
  std::string f = std::string(format) + " [" + format + ", " + format + "]";
  std::snprintf(buf, sizeof buf, f.c_str(), e.median, e.low, e.high);
  return buf;
}

void WallRatioRow(const std::string& measure, const std::vector<double>& wall, const std::vector<double>& refWall,
                  const std::string& refName, const char* format, const std::string& target) {
  Row(measure, Ms(wall), Ms(refWall) + (refName.empty() ? "" : " " + refName),
      Interval(MedianRatio(wall, refWall), format), target);
}

std::string Ms(const std::vector<double>& seconds) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.3f ms", Median(seconds) * 1000);
  return buf;
}

std::string Number(double v, const char* format) {
  char buf[32];
  std::snprintf(buf, sizeof buf, format, v);
  return buf;
}

// The member pointer picks the figure, but only among the double fields; the long ones have their
// own functions, which convert them.
std::vector<double> Column(const std::vector<std::vector<Sample>>& rounds, size_t i, double Sample::*field) {
  std::vector<double> out;
  for (const auto& r : rounds) out.push_back(r[i].*field);
  return out;
}

std::vector<double> RssColumn(const std::vector<std::vector<Sample>>& rounds, size_t i) {
  std::vector<double> out;
  for (const auto& r : rounds) out.push_back(static_cast<double>(r[i].maxRssKb));
  return out;
}

std::vector<double> Minus(const std::vector<double>& a, const std::vector<double>& b, double scale) {
  std::vector<double> out;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) out.push_back((a[i] - b[i]) * scale);
  return out;
}

std::vector<double> FaultColumn(const std::vector<std::vector<Sample>>& rounds, size_t i) {
  std::vector<double> out;
  for (const auto& r : rounds) out.push_back(static_cast<double>(r[i].pageFaults));
  return out;
}
