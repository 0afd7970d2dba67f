// Every tolerance, dimension and datum of each sample file in data/nist, as
// read from the file's entities by hand: the entity, the text its body is
// sent (frames as one text, cells split by U+25C6) and the unit of its values,
// the unit the file gives that annotation (inch values without a leading
// zero, with the decimal places the file asks for). Through the reader's
// public entry point; each body names its entity by its entity identifier.
//
// A composite tolerance (GEOMETRIC_TOLERANCE_RELATIONSHIP 'composite') is one
// body named by its top row, its rows one text each (texts joined by a new
// line here), a lower row without the symbol the rows share. A size or a
// tolerance on a pattern of features gives the count of its features (6X):
// before a size's value, as a text of its own above a frame. Basic dimensions are boxed (in
// square brackets), reference ones in parentheses.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "QELTStepReader.h"
#include "StepModelWalk.h"

namespace {

using namespace step_test;

struct Row {
  long long entity;
  const char* text;  // as sent; empty for an annotation the file gives no value (its drawing only)
  const char* unit = "";
};

struct FileTable {
  const char* file;
  std::vector<Row> dimensions;
  std::vector<Row> tolerances;
  std::vector<Row> datums;  // datums, then datum targets
};

// clang-format off
const FileTable kTables[] = {
    {"nist_ctc_01_asme1_ap203.stp",
     {},
     {},
     {},
    },
    {"nist_ctc_01_asme1_ap242.stp",
     {
         {24, u8""},
         {25, u8""},
         {33, u8"60\u00B0 \u00B10.5\u00B0", "deg"},
         {120, u8"\u230035 +0/\u22120.2", "mm"},
         {121, u8"\u230035 +0.2/0", "mm"},
         {122, u8"\u230020 +0.05/\u22120.1", "mm"},
         {123, u8"\u230020 +0.1/\u22120.05", "mm"},
         {124, u8"\u230034.8\u201335.2", "mm"},
         {125, u8"\u230034.8\u201335.2", "mm"},
         {126, u8""},
         {127, u8""},
         {128, u8"\u230025 \u00B10.15", "mm"},
     },
     {
         {21, u8"\u2316\u25C60.75\u25C6A\u25C6B\u25C6C", "mm"},
         {22, u8"\u2316\u25C60.75\u25C6A\u25C6B\u25C6C", "mm"},
         {26, u8"\u2313\u25C61.25\u25C6A\u25C6B\u25C6C", "mm"},
         {27, u8"\u2313\u25C60.5\u25C6A", "mm"},
         {56, u8"\u27C2\u25C61.5\u25C6A", "mm"},
         {57, u8"\u23E5\u25C60.2", "mm"},
     },
     {
         {37, u8"A"},
         {38, u8"B"},
         {39, u8"C"},
     },
    },
    {"nist_ctc_02_asme1_ap242-e1.stp",
     {
         {70, u8"\u230052 \u00B10.15", "mm"},
         {71, u8"\u2300100 \u00B10.15", "mm"},
         {72, u8"\u230040 \u00B10.15", "mm"},
         {73, u8"\u230022 \u00B10.1", "mm"},
         {74, u8"\u230022 \u00B10.1", "mm"},
         {75, u8"\u230012 \u00B10.05", "mm"},
         {76, u8"\u230012 \u00B10.05", "mm"},
     },
     {
         {12, u8"\u23E5\u25C60.05", "mm"},
         {13, u8"\u2313\u25C60.1", "mm"},
         {20, u8"\u27C2\u25C6\u23000.25\u25C6K", "mm"},
         {21, u8"\u27C2\u25C6\u23000.05\u25C6D", "mm"},
         {22, u8"\u27C2\u25C6\u23000.1 \u24C1\u25C6G", "mm"},
         {23, u8"\u2313\u25C62.5 \u24CA 0.5\u25C6A\u25C6B\u25C6C", "mm"},
         {24, u8"\u2313\u25C62.5 \u24CA 2.5\u25C6A\u25C6B\u25C6C", "mm"},
         {25, u8"\u2313\u25C62.5 \u24CA 0\u25C6A\u25C6B\u25C6C", "mm"},
         {26, u8"\u2313\u25C60.75\u25C6A\u25C6B\u25C6C", "mm"},
         {27, u8"\u2313\u25C60.8\u25C6G\u25C6H \u24C1\u25C6J \u24C1", "mm"},
         {28, u8"\u2313\u25C60.5\u25C6D\u25C6E\u25C6F \u24C2", "mm"},
         {29, u8"\u2313\u25C60.8\u25C6G\u25C6H\u25C6J \u24C1", "mm"},
         {30, u8"\u2313\u25C60.5\u25C6D\u25C6E \u24C2\u25C6F \u24C2", "mm"},
         {31, u8"\u2313\u25C60.8\u25C6G\u25C6H\u25C6J", "mm"},
         {32, u8"\u2313\u25C60.5\u25C6D\u25C6E\u25C6F", "mm"},
         {33, u8"\u2313\u25C60.5\u25C6D\u25C6E \u24C2\u25C6F", "mm"},
         {34, u8"\u2313\u25C60.8\u25C6G\u25C6H \u24C1\u25C6J", "mm"},
         {111, u8"\u2312\u25C60.25\u25C6A\u25C6B\u25C6C", "mm"},
         {195, u8"\u2316\u25C6\u23001 \u24C1\u25C6A\u25C6B\u25C6C", "mm"},
         {196, u8"\u2316\u25C6\u23001.5 \u24C2\u25C6A\u25C6B\u25C6C", "mm"},
         {197, u8"\u2316\u25C6\u23000.15 \u24C1\u25C6G\u25C6H", "mm"},
         {198, u8"\u2316\u25C6\u23000.05\u25C6D\u25C6E", "mm"},
     },
     {
         {199, u8"A"},
         {200, u8"B"},
         {201, u8"C"},
         {202, u8"K"},
         {203, u8"F"},
         {204, u8"E"},
         {205, u8"D"},
         {206, u8"G"},
         {207, u8"H"},
         {208, u8"J"},
         {150, u8"B1"},
         {151, u8"B4"},
         {152, u8"A2"},
         {153, u8"C1"},
         {154, u8"A1"},
         {155, u8"B3"},
         {156, u8"B2"},
         {157, u8"A3"},
         {158, u8"\u230085\nK1", "mm"},  // a circular target area, its diameter above its name
     },
    },
    {"nist_ctc_03_asme1_ap242-e2.stp",
     {
         {97, u8"(.750)", "in"},  // a reference dimension
         {263, u8"\u2300.438 \u00B1.005", "in"},
         {264, u8"\u2300.438 \u00B1.005", "in"},
         {265, u8"\u2300.625 \u00B1.005", "in"},
         {266, u8"\u2300.438 \u00B1.005", "in"},
         {267, u8"\u23002.00 \u00B1.01", "in"},
         {268, u8"\u23001.500 \u00B1.005", "in"},
         {269, u8""},
         {270, u8".82 \u00B1.06", "in"},
         {271, u8"\u23001.065 \u00B1.003", "in"},
     },
     {
         {35, u8"\u2313\u25C6.01", "in"},
         {36, u8"\u2220\u25C6.04\u25C6A", "in"},
         {37, u8"\u23E5\u25C6.005/.25\u00D7.25", "in"},
         {38, u8"\u2313\u25C6.06\u25C6A\u25C6B\u25C6C", "in"},
         {39, u8"\u2313\u25C6.03\u25C6A\u25C6B\u25C6C", "in"},
         {40, u8"\u2316\u25C6\u2300.05 \u24C2\u25C6A\u25C6B \u24C2\u25C6C \u24C2", "in"},
         {41, u8"\u2316\u25C6\u2300.05 \u24C2\u25C6D\u25C6B\u25C6C", "in"},
         {42, u8"\u2316\u25C6\u2300.02\u25C6A\u25C6B", "in"},
         {43, u8"\u2316\u25C6\u2300.06\u25C6D\u25C6B\u25C6C", "in"},
         {44, u8"\u2316\u25C6\u2300.08\u25C6D\u25C6B\u25C6C", "in"},
         {45, u8"\u2316\u25C6.03\u25C6D\u25C6B\u25C6C", "in"},
         {79, u8"\u27C2\u25C6\u2300.01\u25C6A", "in"},
         {80, u8"\u27C2\u25C6\u2300.01\u25C6E", "in"},
     },
     {
         {85, u8"B"},
         {86, u8"A"},
         {87, u8"C"},
         {88, u8"D"},
         {89, u8"E"},
         {90, u8"F"},
     },
    },
    {"nist_ctc_04_asme1_ap242-e1.stp",
     {
         {18938, u8"4X \u230012", "mm"},
         {18992, u8"[75]", "mm"},  // basic
         {19037, u8"6X \u23006.65 \u00B10.12", "mm"},
         {19384, u8"30X \u230014 \u00B10.1", "mm"},
         {19475, u8"4X \u230020 \u00B10.2", "mm"},
         {19540, u8"20 \u00B10.2", "mm"},
         {19921, u8"30X 90\u00B0 \u00B11\u00B0", "deg"},
         {20208, u8"30X \u230020 \u00B10.3", "mm"},  // its pattern lists two circles of each hole
         {20263, u8"25 \u00B10.25", "mm"},
         {20325, u8"[\u230010]", "mm"},  // basic
     },
     {
         {18608, u8"\u2316\u25C6\u23000.35\u25C6A\u25C6B\u25C6C", "mm"},
         {18715, u8"6X\n\u2316\u25C6\u23001.5\u25C6D\u25C6E\u25C6F\n\u23000.3\u25C6D\u25C6E", "mm"},  // composite, with #18730 below
         {18781, u8"\u2313\u25C62\u25C6D\u25C6G\u25C6H\n0.2\u25C6D", "mm"},  // composite, with #18793 below
         {18835, u8"\u2313\u25C60.5\u25C6A\u25C6B\u25C6C", "mm"},
         {18891, u8"4X\n\u2316\u25C6\u23000.75 \u24C5 50\u25C6A\u25C6B\u25C6C", "mm"},
     },
     {
         {18301, u8"A"},
         {18340, u8"B"},
         {18381, u8"C"},
         {18422, u8"D"},
         {18456, u8"E"},
         {18490, u8"F"},
         {18524, u8"G"},
         {18558, u8"H"},
     },
    },
    {"nist_ftc_06_asme1_rd.stp",
     {},
     {},
     {},
    },
    {"nist_ftc_09_asme1_ap242-e1.stp",
     {
         {35946, u8"\u2300.234 \u00B1.008", "in"},
         {36816, u8"\u2300.234 \u00B1.008", "in"},
         {37831, u8"\u2300.234 \u00B1.008", "in"},
         {38701, u8".03 \u00B1.01", "in"},
         {39266, u8"\u2300.250 +.003/\u2212.000", "in"},
         {39801, u8"\u2300.250 +.003/\u2212.000", "in"},
         {40131, u8".03 \u00B1.01", "in"},
         {42556, u8"\u2300.250 \u00B1.008", "in"},
         {45831, u8".375 \u00B1.008", "in"},
         {46146, u8"1.500 \u00B1.012", "in"},
         {46481, u8".25 \u00B1.01", "in"},
         {47446, u8"1.00 \u00B1.02", "in"},
         {48866, u8"\u2300.315 \u00B1.008", "in"},
         {49371, u8"\u2300.281 \u00B1.008", "in"},
         {49826, u8"\u2300.156 \u00B1.008", "in"},
         {50221, u8"\u2300.750 \u00B1.008", "in"},
         {50966, u8"\u2300.221 \u00B1.008", "in"},
         {52821, u8"\u2300.156 \u00B1.008", "in"},
         {55076, u8"\u2300.281", "in"},
         {55746, u8"\u2300.281", "in"},
         {56621, u8"\u2300.375 \u00B1.008", "in"},
         {57866, u8".140 \u00B1.008", "in"},
         {58901, u8"\u2300.156 \u00B1.008", "in"},
         {59116, u8"\u2300.156", "in"},
         {60586, u8"\u2300.156", "in"},
         {62001, u8".156", "in"},
         {62176, u8"\u2300.156", "in"},
     },
     {
         {35456, u8"\u23E5\u25C6.01", "in"},
         {36306, u8"\u27C2\u25C6\u2300.016\u25C6A", "in"},
         {37281, u8"\u2316\u25C6\u2300.016\u25C6A\u25C6B", "in"},
         {38391, u8"\u2316\u25C6\u2300.016 \u24C2\u25C6A\u25C6B\u25C6C", "in"},
         {41016, u8"\u2316\u25C6\u2300.05 \u24C5 .26\u25C6A\u25C6B\u25C6C\n\u2300.01 \u24C5 .26\u25C6A", "in"},  // composite, with #41056 below
         {41941, u8"\u2316\u25C6\u2300.05 \u24C5 .26\u25C6A\u25C6B\u25C6C\n\u2300.01 \u24C5 .26\u25C6A", "in"},  // composite, with #41981 below
         {43066, u8"\u2316\u25C6\u2300.03\u25C6A\u25C6B\u25C6C", "in"},
         {44316, u8"\u2313\u25C6.02\u25C6A\u25C6F \u24C2", "in"},
         {45541, u8"\u2316\u25C6.03 \u24C2\u25C6A\u25C6B\u25C6C", "in"},
         {47136, u8"\u2316\u25C6.02 \u24C2\u25C6A\u25C6B\u25C6C", "in"},
         {48316, u8"\u2316\u25C6.06 \u24C2\u25C6A\u25C6B\u25C6C", "in"},
         {50551, u8"\u27C2\u25C6\u2300.01\u25C6A", "in"},
         {51611, u8"\u2316\u25C6\u2300.02\u25C6A\u25C6D\u25C6B", "in"},
         {52396, u8"\u2316\u25C6\u2300.025 \u24C2 SEP REQT\u25C6A\u25C6D \u24C2\u25C6E \u24C2", "in"},
         {53501, u8"\u2316\u25C6\u2300.025 \u24C2 SEP REQT\u25C6A\u25C6D \u24C2\u25C6E \u24C2", "in"},
         {53951, u8"\u2316\u25C6\u2300.05\u25C6A\u25C6B\u25C6C", "in"},
         {54491, u8"\u2316\u25C6\u2300.03\u25C6A\u25C6B\u25C6C", "in"},
         {54891, u8"\u27C2\u25C6\u2300.01\u25C6A", "in"},
         {55571, u8"\u2316\u25C6.02\u25C6A\u25C6B\u25C6C", "in"},
         {56241, u8"\u2316\u25C6.06\u25C6A\u25C6B\u25C6C", "in"},
         {57111, u8"\u2316\u25C6\u2300.04\u25C6A\u25C6B\u25C6C", "in"},
         {57411, u8"\u27C2\u25C6\u2300.01\u25C6A", "in"},
         {58331, u8"\u2316\u25C6.01\u25C6A\u25C6G\u25C6B", "in"},
         {59571, u8"\u2316\u25C6.01\u25C6A\u25C6G\u25C6H", "in"},
         {59961, u8"\u2316\u25C6.01\u25C6A\u25C6G\u25C6H", "in"},
         {60411, u8"\u2313\u25C6.008\u25C6A\u25C6G\u25C6H", "in"},
         {61011, u8"\u2316\u25C6.01\u25C6A\u25C6G\u25C6H", "in"},
         {61791, u8"\u2316\u25C6.03\u25C6A\u25C6G\u25C6H", "in"},
         {63916, u8"\u2313\u25C6.05\u25C6A\u25C6B\u25C6C", "in"},
     },
     {
         {34563, u8"A"},
         {34578, u8"B"},
         {34603, u8"C"},
         {34628, u8"F"},
         {34713, u8"D"},
         {34738, u8"E"},
         {34783, u8"G"},
         {34808, u8"H"},
     },
    },
    {"nist_ftc_10_asme1_ap242-e2.stp",
     {
         {19837, u8"\u23006 \u00B10.15", "mm"},
         {19867, u8"\u23006 \u00B10.15", "mm"},
         {19897, u8"2X \u23006 \u00B10.15", "mm"},
         {19927, u8"8X \u23002.5 \u00B10.15", "mm"},
         {19949, u8"5 \u00B10.2", "mm"},
         {19973, u8"15 \u00B10.2", "mm"},
         {20004, u8"4X \u230010 \u00B10.25", "mm"},
         {20048, u8"10 \u00B10.2", "mm"},
         {20083, u8"\u23005.5 \u00B10.2", "mm"},
         {20124, u8"\u23005.5 \u00B10.08", "mm"},
         {20155, u8"\u23003.5 G6", "mm"},
         {20184, u8"\u23003.5 G6", "mm"},
         {20213, u8"\u23003.5 G6", "mm"},
         {20242, u8"4X \u230010 \u00B10.25", "mm"},
         {20287, u8"2 \u00B10.15", "mm"},
         {20343, u8"35 \u00B11", "mm"},
         {20378, u8"3X \u23003.5 \u00B10.2", "mm"},
         {20409, u8"\u23005.5 \u00B10.2", "mm"},
         {20450, u8"\u23005.5 \u00B10.08", "mm"},
         {20499, u8"27.5 \u00B11", "mm"},
         {20534, u8"4X \u230010 \u00B10.25", "mm"},
         {20578, u8"10 \u00B10.2", "mm"},
         {20613, u8"2X \u23003", "mm"},
         {20640, u8"2X \u23003", "mm"},
         {20667, u8"2X \u23003", "mm"},
         {20694, u8"4X \u23007 \u00B10.25", "mm"},
     },
     {
         {18552, u8"\u2313\u25C61.5\u25C6A\u25C6B\u25C6C", "mm"},
         {18568, u8"\u23E5\u25C60.2", "mm"},
         {18587, u8"\u27C2\u25C6\u23000.25\u25C6A", "mm"},
         {18609, u8"\u2316\u25C6\u23000.5\u25C6A\u25C6B", "mm"},
         {18651, u8"2X\n\u2316\u25C6\u23000.65\u25C6A\u25C6B\u25C6C", "mm"},
         {18742, u8"\u2313\u25C61.2\u25C6A\u25C6B\u25C6C", "mm"},
         {18848, u8"8X\n\u2316\u25C6\u23000.75\u25C6A\u25C6B\u25C6C", "mm"},
         {18866, u8"\u2316\u25C61\u25C6A\u25C6B\u25C6C", "mm"},
         {18883, u8"\u27C2\u25C60.1\u25C6A", "mm"},
         {18914, u8"\u232F\u25C60.5\u25C6A\u25C6J", "mm"},
         {18948, u8"\u2313\u25C61.5\u25C6A\u25C6B\u25C6C", "mm"},
         {18979, u8"\u27C2\u25C60.25\u25C6H", "mm"},
         {19042, u8"4X\n\u2316\u25C6\u23000.8\u25C6A\u25C6B\u25C6C", "mm"},
         {19061, u8"4X\n\u2316\u25C6\u23001.2\u25C6A\u25C6B\u25C6C", "mm"},
         {19083, u8"\u2313\u25C61.75\u25C6A\u25C6B\u25C6C", "mm"},
         {19101, u8"\u23E4\u25C60.2/15", "mm"},
         {19118, u8"\u2313\u25C61.2\u25C6A\u25C6B\u25C6C\n0.2\u25C6A", "mm"},  // composite, with #19120 below
         {19144, u8"\u2316\u25C6\u23000.8\u25C6D\u25C6B\u25C6C", "mm"},
         {19166, u8"\u27C2\u25C6\u23000.12\u25C6D", "mm"},
         {19185, u8"\u2316\u25C6\u23000.8\u25C6D\u25C6B\u25C6C", "mm"},
         {19204, u8"\u27C2\u25C6\u23000.12\u25C6D", "mm"},
         {19223, u8"\u2316\u25C6\u23000.8\u25C6D\u25C6B\u25C6C", "mm"},
         {19242, u8"\u27C2\u25C6\u23000.12\u25C6D", "mm"},
         {19289, u8"\u2316\u25C6\u23000.8\u25C6D\u25C6E \u24C2-F \u24C2-G \u24C2", "mm"},
         {19354, u8"4X\n\u2316\u25C6\u23001 \u24C2\u25C6A\u25C6B\u25C6C", "mm"},
         {19413, u8"3X\n\u2316\u25C6\u23000 \u24C1\u25C6H\u25C6K\u25C6L", "mm"},
         {19432, u8"3X\n\u232D\u25C60.1", "mm"},
         {19459, u8"\u2313\u25C61\u25C6A\u25C6B\u25C6C\n0.12\u25C6A", "mm"},  // composite, with #19461 below
         {19501, u8"\u2316\u25C6\u23000.8\u25C6H\u25C6K\u25C6L", "mm"},
         {19566, u8"4X\n\u2316\u25C6\u23000.8\u25C6A\u25C6B\u25C6C", "mm"},
         {19585, u8"4X\n\u2316\u25C6\u23001.2\u25C6A\u25C6B\u25C6C", "mm"},
         {19621, u8"2X\n\u2316\u25C6\u23000.8 \u24C5 3.2\u25C6D\u25C6E\u25C6B", "mm"},
         {19661, u8"2X\n\u2316\u25C6\u23000.8 \u24C5 3.2\u25C6D\u25C6F\u25C6B", "mm"},
         {19701, u8"2X\n\u2316\u25C6\u23000.8 \u24C5 3.2\u25C6D\u25C6G\u25C6B", "mm"},
         {19724, u8"\u2313\u25C61.2\u25C6A\u25C6B\u25C6C\n0.15\u25C6A", "mm"},  // composite, with #19726 below
         {19791, u8"4X\n\u2316\u25C6\u23000 \u24C2\u25C6A\u25C6B\u25C6C", "mm"},
         {19810, u8"4X\n\u232D\u25C60.1", "mm"},
     },
     {
         {18130, u8"A"},
         {18149, u8"B"},
         {18175, u8"C"},
         {18201, u8"D"},
         {18232, u8"E"},
         {18259, u8"F"},
         {18286, u8"G"},
         {18313, u8"H"},
         {18333, u8"J"},
         {18360, u8"K"},
         {18387, u8"L"},
         {18414, u8"K1"},
         {18446, u8"K2"},
         {18478, u8"L1"},
         {18510, u8"L2"},
     },
    },
};
// clang-format on

struct Body {
  std::string text;
  std::string unit;
};

// The bodies of one PMI group by the entity each names.
std::map<long long, Body> BodiesOf(QELTImportedModel& model, const char* group) {
  std::map<long long, Body> bodies;
  QELTVisualizationSceneGraphNode* pmi = Child(SceneRoot(model), "PMI");
  QELTVisualizationSceneGraphNode* node = pmi ? Child(pmi, group) : nullptr;
  if (!node) return bodies;
  for (QELTVisualizationPMIBody* body : PmiBodies(node)) {
    QELTString pid;
    body->GetPID(pid);
    QELTVisualizationEntityID* id = nullptr;
    long entity = 0;
    if (body->GetEntityID(id) == QELT_S_OK && id) id->GetLongEntityID(entity);
    const std::vector<std::string>* sent = model.FindSentTexts(Utf8(pid));
    const std::string* unit = model.FindPmiUnit(Utf8(pid));
    std::string text;
    for (std::size_t i = 0; sent && i < sent->size(); ++i) text += (i ? "\n" : "") + (*sent)[i];
    if (entity > 0) bodies[entity] = {text, unit ? *unit : ""};
  }
  return bodies;
}

void ExpectRows(const std::vector<Row>& rows, const std::map<long long, Body>& bodies, const char* group) {
  EXPECT_EQ(bodies.size(), rows.size()) << group;
  for (const Row& row : rows) {
    auto found = bodies.find(row.entity);
    if (found == bodies.end()) {
      ADD_FAILURE() << group << " #" << row.entity << " has no body";
      continue;
    }
    EXPECT_EQ(found->second.text, row.text) << group << " #" << row.entity;
    EXPECT_EQ(found->second.unit, row.unit) << group << " #" << row.entity;
  }
}

class NistSemantics : public testing::TestWithParam<FileTable> {};

TEST_P(NistSemantics, EveryToleranceDimensionAndDatumOfTheFile) {
  const FileTable& table = GetParam();
  const std::string path = std::string(QELT_SAMPLE_DIR) + "/" + table.file;
  std::string message;
  QELTImportedModel& model = SampleModel(path.c_str(), message);
  ASSERT_NE(SceneRoot(model), nullptr) << message;
  ExpectRows(table.dimensions, BodiesOf(model, "Dimensions"), "Dimensions");
  ExpectRows(table.tolerances, BodiesOf(model, "GeomTols"), "GeomTols");
  ExpectRows(table.datums, BodiesOf(model, "Datums"), "Datums");
}

INSTANTIATE_TEST_SUITE_P(DataNist, NistSemantics, testing::ValuesIn(kTables),
                         [](const testing::TestParamInfo<FileTable>& info) { return SampleTestName(info.param.file); });

}  // namespace
