#ifndef QELT_SRC_PMI_LINE_SEGMENT_SORT_H
#define QELT_SRC_PMI_LINE_SEGMENT_SORT_H

#include "QELTVisualizationLineSegment.h"

namespace qelt_pmi {

inline const QELTVisualizationLineSegment& SegmentOf(const QELTVisualizationLineSegment& segment) { return segment; }
inline const QELTVisualizationLineSegment& SegmentOf(const QELTVisualizationLineSegment* segment) { return *segment; }

// Sorts list[lo .. hi] in place into ascending order of each segment's start
// point projected on its reading direction, with the toolkit's quicksort:
// the middle element is the pivot, the partition gathers every element that
// is `<=` the pivot (tolerant) in front of it, and a pair is put in order by
// the exact `>`. Segments whose keys lie within the segment tolerance of each
// other come out in the order this partition leaves them, which callers see,
// so the scheme must not change.
//
// The slow input: keys equal within the tolerance all go in front of the
// pivot, so k candidates at one position take k rounds of k comparisons
// (bench_PMIResolutionBench, BM_ResolveCoincidentCandidates, measures it).
//
// The two parts left by a partition are disjoint and sorted independently,
// so which one is sorted first does not change the result. Recursing into the
// smaller one and looping on the larger one keeps the depth below log2 of the
// element count for any input.
//
// `Entry` is the segment itself or a pointer to it.
template <class Entry>
void SortLineSegments(Entry* list, int lo, int hi) {
  auto exchange = [list](int a, int b) {
    Entry kept = list[a];
    list[a] = list[b];
    list[b] = kept;
  };
  while (lo < hi) {
    if (hi == lo + 1) {
      if (SegmentOf(list[lo]) > SegmentOf(list[hi])) exchange(lo, hi);
      return;
    }
    exchange(lo, lo + (hi - lo) / 2);
    int last = lo;
    for (int k = lo + 1; k <= hi; ++k) {
      if (SegmentOf(list[k]) <= SegmentOf(list[lo])) exchange(++last, k);
    }
    exchange(lo, last);
    if (last - lo < hi - last) {
      SortLineSegments(list, lo, last - 1);
      lo = last + 1;
    } else {
      SortLineSegments(list, last + 1, hi);
      hi = last - 1;
    }
  }
}

// The list of pointers, spelled out so that a null list needs no type.
inline void SortLineSegments(QELTVisualizationLineSegment** list, int lo, int hi) {
  SortLineSegments<QELTVisualizationLineSegment*>(list, lo, hi);
}

}  // namespace qelt_pmi

#endif  // QELT_SRC_PMI_LINE_SEGMENT_SORT_H
