// The lines --list composes: a label, then text broken at blanks to fit the
// width, the user's own text (a path, a task line) never broken or cut.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// [from, to) of a text: the user's own, kept whole on one line.
struct TextSpan {
  size_t from = 0;
  size_t to = 0;
};

constexpr size_t kListingWidth = 80;
constexpr size_t kListingLabelWidth = 13;

// The label padded to its column, then the text on as many lines as it takes
// of at most kListingWidth columns, the later ones indented under the first;
// each line ends with a newline. A line is longer only by the user's own text
// it holds, when that does not fit.
std::string ListingField(std::string_view label, std::string_view text, const std::vector<TextSpan>& own = {});
// The spans of text that name path or a folder on the way to it: each word
// that starts with "/", taken as far as it goes along path (blanks included).
std::vector<TextSpan> PathSpans(std::string_view text, std::string_view path);
