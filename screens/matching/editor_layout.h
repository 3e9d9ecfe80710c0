// The matching editor's layout: the form kept at its least size, the
// command buttons along its foot, and the statement and cash book panels
// either side of the splitter the user drags, scaled with the form's
// height.
#pragma once

#include <memory>

#include "host/ui/layout.h"

namespace screens::matching {

class MatchingEditor;

// The gap between the editor's command buttons and round its edges.
inline constexpr double kEditorButtonGap = 90;

class EditorLayout {
 public:
  explicit EditorLayout(MatchingEditor& editor);
  ~EditorLayout();
  EditorLayout(const EditorLayout&) = delete;
  EditorLayout& operator=(const EditorLayout&) = delete;

  // The form's Resize and the splitter's drag.
  void Wire();
  // The loaded form's size, the base the next Resize scales from.
  void RememberSize();
  // The form's Resize layout and the splitter's drag end.
  void Layout();
  void ApplySplitterPosition();

 private:
  // Both panels placed around the splitter at `splitter_top` (limited).
  void PlacePanels(double splitter_top);

  MatchingEditor& editor_;
  std::unique_ptr<host::ui::Splitter> splitter_;
  bool laying_out_ = false;
  double last_scale_height_ = 0, last_scale_width_ = 0;
};

}  // namespace screens::matching
