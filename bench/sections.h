// The benchmark's parts, each printing its rows of the table.
#pragma once
#include <string>
#include <vector>

#include "bench/measure.h"
#include "bench/stats.h"

struct Options {
  std::string tw, floorStart, floorTasks, dir;
  std::string floorWalk;  // beside floorStart
  bool shortMode = false;
  int cpu = -1;
  std::string only;  // one section by name (start, tasks, terminal, keys, bigfile), or all
};

struct Files {
  std::string stamped;  // already run today
  std::string tasks;    // 300 tasks of ":"
  std::string noTasks;  // the header and no task
  std::string boxed;    // 300 tasks of ":", each with its box and clear
  std::string loop;     // the shell script of 300 `/bin/sh -c :`
  std::string typical;  // the folder of a typical run: a description, three tasks
};

// The environment of every run: the record (when the program keeps one) in
// the work folder; with recordOff, TARNWICK_LOG set and empty.
std::vector<std::string> BenchEnvironment(const Options& o, bool recordOff);
void StampYesterday(const std::string& path);

void StartSection(const Options& o, const Files& f);
void TaskSection(const Options& o, const Files& f);
void TerminalSection(const Options& o, const Files& f);
void InstructionSection(const Options& o, const Files& f);
void BigInputSection(const Options& o);
void BigFileSection(const Options& o, const Files& f);
void KeyboardSection(const Options& o);

// Table helpers.
void Row(const std::string& measure, const std::string& tw, const std::string& ref, const std::string& value,
         const std::string& target);
std::string Interval(const Estimate& e, const char* format);
// A row of wall times: the median of each, the reference's named after it,
// and the median ratio of the rounds with its interval.
void WallRatioRow(const std::string& measure, const std::vector<double>& wall, const std::vector<double>& refWall,
                  const std::string& refName, const char* format, const std::string& target);
std::string Ms(const std::vector<double>& seconds);
std::string Number(double v, const char* format = "%.0f");
std::vector<double> Column(const std::vector<std::vector<Sample>>& rounds, size_t i, double Sample::*field);
std::vector<double> RssColumn(const std::vector<std::vector<Sample>>& rounds, size_t i);
std::vector<double> FaultColumn(const std::vector<std::vector<Sample>>& rounds, size_t i);
// Per round, (a - b) * scale.
std::vector<double> Minus(const std::vector<double>& a, const std::vector<double>& b, double scale);
