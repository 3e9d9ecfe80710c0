// The test view (test_view/test_view.h) in the revisioned build, with one
// revision level (QT0413, library QMFWREV1) and with two (QT0423, library
// QMFWREV2): the same table QMFWTDO, fields and hooks, plus a revision event
// hook that writes the trace line "revision event <operation> <OPTFIELD>"
// with the current record's OPTFIELD, so tests see when and on which record
// it runs.
#pragma once

namespace qm::framework {
struct ViewLibrary;
}

namespace qm::framework::revisionedview {

inline constexpr const char* kOneLevelRotoId = "QT0413";
inline constexpr const char* kTwoLevelRotoId = "QT0423";

extern const ViewLibrary kOneLevelLibrary;
extern const ViewLibrary kTwoLevelLibrary;

}  // namespace qm::framework::revisionedview
