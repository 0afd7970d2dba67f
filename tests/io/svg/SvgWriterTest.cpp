#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "QELTDefaultVisualizationExporter.h"
#include "QELTDefaultVisualizationFont.h"
#include "QELTDefaultVisualizationSceneGraphNode.h"
#include "QELTDefaultVisualizationWireBody.h"
#include "QELTSvgWriter.h"
#include "pmi/PMITestSupport.h"

namespace {

using pmitest::Framed;
using pmitest::MakePolyline;
using pmitest::MakeProperties;
using pmitest::MakeText;
using pmitest::Utf16;

std::string Read(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

int Count(const std::string& text, const std::string& what) {
  int count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

struct SvgText {
  float x, y, size;
  std::string text;
};

std::vector<SvgText> Texts(const std::string& svg) {
  static const std::regex pattern(
      R"re(<text x="([-0-9.]+)" y="([-0-9.]+)" font-size="([0-9.]+)"[^>]*>([^<]*)</text>)re");
  std::vector<SvgText> texts;
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), pattern); it != std::sregex_iterator(); ++it) {
    texts.push_back({std::stof((*it)[1]), std::stof((*it)[2]), std::stof((*it)[3]), (*it)[4]});
  }
  return texts;
}

QELTDefaultVisualizationTextProperties* WithHeight(QELTDefaultVisualizationTextProperties* properties, float height) {
  QELTDefaultVisualizationFontHandle font(new QELTDefaultVisualizationFont());
  font->SetTextHeight(height);
  properties->SetFont(QELTVisualizationFontHandle(font.operator->()));
  return properties;
}

// A model whose PMI node holds bodies, registered with a document as a
// producer registers it.
class SvgWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    directory = std::filesystem::temp_directory_path() /
                ("qelt-svg-" + std::to_string(getpid()) + "-" +
                 std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(directory);
    std::filesystem::create_directories(directory);
    root->AddChild(pmi);
    exporter.SetSceneRoot(root);
    document.SetExportRep(&exporter);
  }
  void TearDown() override { std::filesystem::remove_all(directory); }

  QELTDefaultVisualizationPMIBody* AddBody(const char* pid, const char* name = "body") {
    auto* body = new QELTDefaultVisualizationPMIBody();
    body->SetPID(Utf16(pid));
    body->SetDisplayName(Utf16(name));
    QELTDefaultVisualizationSceneGraphNodeHandle leaf(new QELTDefaultVisualizationSceneGraphNode());
    leaf->SetVisualizationPMIBody(body);
    pmi->AddChild(leaf);
    return body;
  }

  // The frame of three cells from 0 to 30 along x, 4 high, borders at 10 and
  // 20, with `sent` ("A", "B", "C") as one framed text at (2, 0.5).
  QELTDefaultVisualizationPMIBody* AddFrame(const char* pid, const QELTString& sent = Framed({"A", "B", "C"})) {
    QELTDefaultVisualizationPMIBody* body = AddBody(pid, "Frame <A & B>");
    body->AddWire(MakePolyline({0, 0, 0, 30, 0, 0, 30, 4, 0, 0, 4, 0}, 2));
    body->AddWire(MakePolyline({10, 0, 0, 10, 4, 0}, 1));
    body->AddWire(MakePolyline({20, 0, 0, 20, 4, 0}, 1));
    QELTDefaultVisualizationTextHandle text(new QELTDefaultVisualizationText());
    MakeText(text.operator->(), sent, WithHeight(MakeProperties({2, 0.5f, 0}, {1, 0, 0}, {0, 0, 1}), 2.5f));
    body->AddText(text);
    return body;
  }

  QELTResult Write() {
    return QELTSvgWriter::Write(document, directory.c_str(), QELTSvgWriterOptions(), paths, message);
  }

  std::filesystem::path directory;
  QELTDocument document;
  QELTDefaultVisualizationExporter exporter{&document};
  QELTDefaultVisualizationSceneGraphNodeHandle root{new QELTDefaultVisualizationSceneGraphNode()};
  QELTDefaultVisualizationSceneGraphNodeHandle pmi{new QELTDefaultVisualizationSceneGraphNode()};
  std::vector<std::string> paths;
  std::string message;
};

TEST_F(SvgWriterTest, DrawsEachCellTextInsideItsCellInTheTextPlane) {
  AddFrame("PMI-FCF-1");
  ASSERT_EQ(Write(), QELT_S_OK) << message;
  ASSERT_EQ(paths, std::vector<std::string>{(directory / "PMI-FCF-1.svg").string()});
  const std::string svg = Read(paths[0]);
  EXPECT_EQ(Count(svg, "<line "), 6);
  EXPECT_NE(svg.find("<title>Frame &lt;A &amp; B&gt;</title>"), std::string::npos);
  const std::vector<SvgText> texts = Texts(svg);
  ASSERT_EQ(texts.size(), 3u) << svg;
  for (size_t i = 0; i < texts.size(); ++i) {
    EXPECT_EQ(texts[i].text, std::string(1, static_cast<char>('A' + i)));
    // Cell i runs from 10 i to 10 (i + 1); y points down, so the anchor 0.5
    // above the bottom line lies at -0.5.
    EXPECT_GT(texts[i].x, 10.0f * i) << texts[i].text;
    EXPECT_LT(texts[i].x + texts[i].size * 0.6f, 10.0f * (i + 1)) << texts[i].text;
    EXPECT_FLOAT_EQ(texts[i].y, -0.5f);
    // 2.5 is the capitals' height; STIX General's capitals are 0.662 em.
    EXPECT_NEAR(texts[i].size, 2.5f / 0.662f, 1e-3);
  }
  EXPECT_EQ(Count(svg, std::string("font-family=\"") + kQELTSvgFontStack + "\""), 3);
  EXPECT_FALSE(std::filesystem::exists(paths[0] + ".partial"));
}

// Lines stroke the characteristic in the first cell, among the body's own
// wires or in the wire body its node holds beside it: the strokes are drawn
// and the text draws the symbol no second time.
TEST_F(SvgWriterTest, DrawsASymbolTheLinesStrokeOnce) {
  for (const bool besideTheBody : {false, true}) {
    pmi->DetachChildren();
    QELTDefaultVisualizationPMIBody* body = AddFrame("PMI-FCF-2", QELTString(u"\u27c2\u25c6B\u25c6C"));
    QELTDefaultVisualizationPolylineHandle upright(MakePolyline({5, 0.8f, 0, 5, 3.2f, 0}, 1));
    QELTDefaultVisualizationPolylineHandle base(MakePolyline({3.5f, 0.8f, 0, 6.5f, 0.8f, 0}, 1));
    if (besideTheBody) {
      QELTDefaultVisualizationWireBodyHandle strokes(new QELTDefaultVisualizationWireBody);
      strokes->AddWire(upright);
      strokes->AddWire(base);
      QELTVisualizationSceneGraphNode* leaf = nullptr;
      ASSERT_TRUE(pmi->GetChildAt(0, leaf).IsSuccess());
      ASSERT_TRUE(
          static_cast<QELTDefaultVisualizationSceneGraphNode*>(leaf)->SetVisualizationWireBody(strokes).IsSuccess());
    } else {
      body->AddWire(upright);
      body->AddWire(base);
    }
    paths.clear();
    ASSERT_EQ(Write(), QELT_S_OK) << message;
    const std::string svg = Read(paths.at(0));
    EXPECT_EQ(Count(svg, "<line "), 8) << "the frame's six lines and the two strokes";
    const std::vector<SvgText> texts = Texts(svg);
    ASSERT_EQ(texts.size(), 2u) << besideTheBody;
    EXPECT_EQ(texts[0].text, "B");
    EXPECT_EQ(texts[1].text, "C");
  }
}

TEST_F(SvgWriterTest, SkipsWhatCannotBeDrawnAndSaysSo) {
  QELTDefaultVisualizationPMIBody* body = AddBody("BROKEN");
  // One piece reads past the points block, two end in a NaN; one is fine.
  body->AddWire(MakePolyline({0, 0, 0, 5, 0, 0}, 1, {0, 3, 300}));
  body->AddWire(MakePolyline({0, 1, 0, NAN, 1, 0, 5, 1, 0}, 1));
  QELTDefaultVisualizationTextHandle placed(new QELTDefaultVisualizationText());
  MakeText(placed.operator->(), Utf16("along x"), MakeProperties({0, 2, 0}, {1, 0, 0}, {0, 0, 1}));
  QELTDefaultVisualizationTextHandle turned(new QELTDefaultVisualizationText());
  MakeText(turned.operator->(), Utf16("along y"), MakeProperties({8, 0, 0}, {0, 1, 0}, {0, 0, 1}));
  QELTDefaultVisualizationTextHandle unplaced(new QELTDefaultVisualizationText());
  MakeText(unplaced.operator->(), Utf16("nowhere"), new QELTDefaultVisualizationTextProperties());
  body->AddText(placed);
  body->AddText(unplaced);
  body->AddText(turned);
  AddBody("NO-TEXT")->AddWire(MakePolyline({0, 0, 0, 1, 0, 0}, 1));

  ASSERT_EQ(Write(), QELT_S_OK) << message;
  ASSERT_EQ(paths.size(), 1u);
  EXPECT_NE(message.find("PMI body BROKEN: skipped 3 line pieces and 1 texts"), std::string::npos) << message;
  const std::string svg = Read(paths[0]);
  EXPECT_EQ(Count(svg, "<line "), 1);
  EXPECT_EQ(svg.find("nan"), std::string::npos);
  EXPECT_EQ(Count(svg, "<text "), 2);
  // y up in the model is y down in the picture: a text read along the
  // model's y turns by -90 degrees about its anchor.
  EXPECT_TRUE(std::regex_search(svg, std::regex(R"re(transform="rotate\(-90\.000 8\.000 -?0\.000\)"[^>]*>along y<)re")))
      << svg;
  EXPECT_FALSE(std::filesystem::exists(directory / "NO-TEXT.svg"));
}

// Values past what a picture can hold (not finite, or beyond 1e15 in the
// model's unit) never reach the file: the line piece or text that has one is
// skipped, and the warning names the node and the body.
TEST_F(SvgWriterTest, ValuesBeyondWhatAPictureHoldsAreSkippedNamingTheNode) {
  struct Case {
    const char* name;
    std::vector<float> wire;  // an extra line piece beside the frame's
    std::vector<float> anchor, direction;
    float height;
    int skippedPieces, skippedTexts;
  };
  const std::vector<float> plain = {1, 1, 0, 2, 1, 0}, along = {1, 0, 0};
  const Case cases[] = {
      {"point at the float's limit", {1, 1, 0, 3.4e38f, 1, 0}, {0, 2, 0}, along, 2.5f, 1, 0},
      {"point beyond 1e15", {1, 1, 0, 1, -2e15f, 0}, {0, 2, 0}, along, 2.5f, 1, 0},
      {"infinite point", {1, 1, 0, 1, INFINITY, 0}, {0, 2, 0}, along, 2.5f, 1, 0},
      {"point at 1e15", {1, 1, 0, 1e15f, 1, 0}, {0, 2, 0}, along, 2.5f, 0, 0},
      {"anchor beyond 1e15", plain, {0, 3e20f, 0}, along, 2.5f, 0, 1},
      {"direction beyond 1e15", plain, {0, 2, 0}, {3e30f, 0, 0}, 2.5f, 0, 1},
      {"height beyond 1e15", plain, {0, 2, 0}, along, 1e30f, 0, 1},
  };
  root->SetName(Utf16("Root"));
  pmi->SetName(Utf16("PMI"));
  for (const Case& c : cases) {
    pmi->DetachChildren();
    std::filesystem::remove_all(directory);
    std::filesystem::create_directories(directory);
    AddFrame("FCF")->AddWire(MakePolyline(c.wire, 1));
    QELTVisualizationSceneGraphNode* leaf = nullptr;
    ASSERT_TRUE(pmi->GetChildAt(0, leaf).IsSuccess());
    static_cast<QELTDefaultVisualizationSceneGraphNode*>(leaf)->SetName(Utf16("Callout 7"));
    QELTDefaultVisualizationTextHandle text(new QELTDefaultVisualizationText());
    MakeText(text.operator->(), Utf16("NOTE"), WithHeight(MakeProperties(c.anchor, c.direction, {0, 0, 1}), c.height));
    QELTVisualizationPMIBody* body = nullptr;
    ASSERT_TRUE(leaf->GetVisualizationPMIBody(body).IsSuccess());
    static_cast<QELTDefaultVisualizationPMIBody*>(body)->AddText(text);
    message.clear();
    paths.clear();
    ASSERT_EQ(Write(), QELT_S_OK) << c.name << ": " << message;
    const std::string svg = Read(paths.at(0));
    EXPECT_EQ(Count(svg, "<line "), 6 + 1 - c.skippedPieces) << c.name;
    EXPECT_EQ(Count(svg, ">NOTE</text>"), 1 - c.skippedTexts) << c.name;
    EXPECT_FALSE(std::regex_search(svg, std::regex("nan|inf|[0-9]{17}"))) << c.name << ": " << svg;
    if (c.skippedPieces + c.skippedTexts == 0) {
      EXPECT_EQ(message, "") << c.name;
    } else {
      const std::string warning = "Root/PMI/Callout 7: PMI body FCF: skipped " + std::to_string(c.skippedPieces) +
                                  " line pieces and " + std::to_string(c.skippedTexts) + " texts";
      EXPECT_NE(message.find(warning), std::string::npos) << c.name << ": " << message;
    }
  }
}

// Lines 1/14 of the text height wide, so a callout drawn ten times larger
// is drawn with lines ten times wider; a text far too small for its lines
// leaves them a thousandth of the picture. Anchor dots only when asked.
TEST_F(SvgWriterTest, LineWeightFollowsTheCalloutAndAnchorDotsAreDrawnOnlyWhenAsked) {
  struct Case {
    const char* name;
    float scale;       // of the frame and its text height 2.5
    float textHeight;  // 0: 2.5 scale
    bool dots;
  };
  const Case cases[] = {
      {"frame as drawn", 1, 0, false},
      {"frame ten times larger", 10, 0, true},
      {"frame ten times smaller", 0.1f, 0, false},
      {"text far too small for its lines", 1, 0.001f, true},
  };
  static const std::regex viewBox(R"re(viewBox="[-0-9.]+ [-0-9.]+ ([0-9.]+) ([0-9.]+)")re");
  static const std::regex weight(R"re(stroke-width="([0-9.e+-]+)")re");
  for (const Case& c : cases) {
    pmi->DetachChildren();
    const float k = c.scale, height = c.textHeight > 0 ? c.textHeight : 2.5f * k;
    QELTDefaultVisualizationPMIBody* body = AddBody("FCF");
    body->AddWire(MakePolyline({0, 0, 0, 30 * k, 0, 0, 30 * k, 4 * k, 0, 0, 4 * k, 0}, 2));
    body->AddWire(MakePolyline({10 * k, 0, 0, 10 * k, 4 * k, 0}, 1));
    QELTDefaultVisualizationTextHandle text(new QELTDefaultVisualizationText());
    MakeText(text.operator->(), Framed({"A", "B"}),
             WithHeight(MakeProperties({2 * k, 0.5f * k, 0}, {1, 0, 0}, {0, 0, 1}), height));
    body->AddText(text);
    QELTSvgWriterOptions options;
    options.anchorDots = c.dots;
    paths.clear();
    ASSERT_EQ(QELTSvgWriter::Write(document, directory.c_str(), options, paths, message), QELT_S_OK) << message;
    const std::string svg = Read(paths.at(0));
    std::smatch box;
    ASSERT_TRUE(std::regex_search(svg, box, viewBox)) << c.name;
    const float larger = std::max(std::stof(box[1]), std::stof(box[2]));
    const float expected = c.textHeight > 0 ? larger / 1000 : height / 14;
    int lines = 0;
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), weight); it != std::sregex_iterator(); ++it, ++lines) {
      EXPECT_NEAR(std::stof((*it)[1]), expected, expected * 0.01f) << c.name;
    }
    EXPECT_EQ(lines, 5) << c.name;
    EXPECT_EQ(Count(svg, "<circle "), c.dots ? 2 : 0) << c.name;
  }
}

// The picture holds each text along the way it reads, a text read along y
// or backwards included, with room for its capitals.
TEST_F(SvgWriterTest, ThePictureHoldsEveryTextAlongItsReadingDirection) {
  struct Case {
    const char* name;
    std::vector<float> direction;
  };
  const Case cases[] = {{"along x", {1, 0, 0}}, {"along y", {0, 1, 0}}, {"backwards", {-1, 0, 0}}};
  static const std::regex viewBox(R"re(viewBox="([-0-9.]+) ([-0-9.]+) ([0-9.]+) ([0-9.]+)")re");
  const float height = 5, em = height / 0.662f;
  for (const Case& c : cases) {
    pmi->DetachChildren();
    QELTDefaultVisualizationTextHandle text(new QELTDefaultVisualizationText());
    // A lone text whose first text sets the drawing's x axis; a second, read
    // the case's way, starts at (100, 0).
    MakeText(text.operator->(), Utf16("X"), WithHeight(MakeProperties({0, 0, 0}, {1, 0, 0}, {0, 0, 1}), height));
    QELTDefaultVisualizationTextHandle turned(new QELTDefaultVisualizationText());
    MakeText(turned.operator->(), Utf16("BBBBBBBBBB"),
             WithHeight(MakeProperties({100, 0, 0}, c.direction, {0, 0, 1}), height));
    QELTDefaultVisualizationPMIBody* body = AddBody("NOTE");
    body->AddText(text);
    body->AddText(turned);
    paths.clear();
    ASSERT_EQ(Write(), QELT_S_OK) << message;
    const std::string svg = Read(paths.at(0));
    std::smatch box;
    ASSERT_TRUE(std::regex_search(svg, box, viewBox)) << c.name;
    const float left = std::stof(box[1]), top = std::stof(box[2]);
    const float right = left + std::stof(box[3]), bottom = top + std::stof(box[4]);
    // Ten capital B of STIX General reach 6.67 em; y points down in the picture.
    const float endX = 100 + 6.67f * em * c.direction[0], endY = -6.67f * em * c.direction[1];
    EXPECT_LE(left, std::min(100.0f, endX)) << c.name;
    EXPECT_GE(right, std::max(100.0f, endX)) << c.name;
    EXPECT_LE(top, std::min(-height, endY)) << c.name;
    EXPECT_GE(bottom, std::max(0.0f, endY)) << c.name;
  }
}

TEST_F(SvgWriterTest, OptionsAPictureCannotHoldAreRefused) {
  const QELTDefaultVisualizationPMIBody* body = AddFrame("PMI-FCF-1");
  struct Case {
    const char* name;
    QELTSvgWriterOptions options;
    const char* named;  // in the error
  };
  auto with = [](auto change) {
    QELTSvgWriterOptions options;
    change(options);
    return options;
  };
  const Case cases[] = {
      {"NaN margin", with([](QELTSvgWriterOptions& o) { o.margin = NAN; }), "margin"},
      {"negative margin", with([](QELTSvgWriterOptions& o) { o.margin = -1; }), "margin"},
      {"zero default height", with([](QELTSvgWriterOptions& o) { o.defaultTextHeight = 0; }), "default text height"},
      {"infinite default height", with([](QELTSvgWriterOptions& o) { o.defaultTextHeight = INFINITY; }),
       "default text height"},
      {"scale beyond 1e15", with([](QELTSvgWriterOptions& o) { o.millimetresPerUnit = 1e20; }), "millimetres per unit"},
  };
  for (const Case& c : cases) {
    QELTWriteReport report;
    paths.clear();
    EXPECT_EQ(QELTSvgWriter::Write(document, directory.c_str(), c.options, paths, report), QELT_E_INVALID_ARGUMENT)
        << c.name;
    EXPECT_NE(report.error.find(c.named), std::string::npos) << c.name << ": " << report.error;
    EXPECT_EQ(QELTSvgWriter::WriteBody(*body, (directory / "one.svg").c_str(), c.options, report),
              QELT_E_INVALID_ARGUMENT)
        << c.name;
    EXPECT_TRUE(std::filesystem::is_empty(directory)) << c.name;
  }
}

TEST_F(SvgWriterTest, NamesFilesAfterPidsThatCannotLeaveTheFolder) {
  struct Case {
    const char* pid;
    const char* stem;
  };
  constexpr Case kCases[] = {
      {"PMI-FCF-1", "PMI-FCF-1"},
      {"", "pmi"},
      {"../../etc/passwd", "_._.._etc_passwd"},
      {"a b/c\\d", "a_b_c_d"},
      {".hidden", "_hidden"},
      {"\xe2\x8c\x80"
       "35",
       "___35"},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(QELTSvgWriter::FileStem(c.pid), c.stem) << "case " << c.pid;
  }
  AddFrame("../x");
  AddFrame("../x");
  ASSERT_EQ(Write(), QELT_S_OK) << message;
  EXPECT_EQ(paths, (std::vector<std::string>{(directory / "_._x.svg").string(), (directory / "_._x-2.svg").string()}));
}

TEST_F(SvgWriterTest, LongPidsGetShortNamesAndABodyThatCannotBeWrittenStopsNoOther) {
  const std::string longPid(5000, 'P');
  const std::string otherLongPid = longPid.substr(0, 4999) + "Q";
  AddFrame(longPid.c_str());
  AddFrame("BLOCKED");
  AddFrame("PMI-FCF-1");
  AddFrame(otherLongPid.c_str());
  std::filesystem::create_directories(directory / "BLOCKED.svg" / "inside");  // a folder in the file's place
  QELTWriteReport report;
  EXPECT_EQ(QELTSvgWriter::Write(document, directory.c_str(), QELTSvgWriterOptions(), paths, report), QELT_E_FAIL);
  EXPECT_NE(report.error.find("BLOCKED.svg"), std::string::npos) << report.error;
  ASSERT_EQ(report.warnings.size(), 1u);
  EXPECT_EQ(report.warnings[0], report.error);
  ASSERT_EQ(paths.size(), 3u);
  EXPECT_EQ(paths[1], (directory / "PMI-FCF-1.svg").string());
  for (const std::string& path : {paths[0], paths[2]}) {
    const std::string name = std::filesystem::path(path).filename().string();
    EXPECT_EQ(name.size(), 80 + 1 + 16 + 4u) << name;
    EXPECT_EQ(name.rfind(std::string(80, 'P'), 0), 0u) << name;
    EXPECT_EQ(Texts(Read(path)).size(), 3u) << name;
  }
  EXPECT_NE(paths[0], paths[2]) << "PIDs that differ only past the cut keep apart";
  EXPECT_EQ(QELTSvgWriter::FileStem(longPid), std::filesystem::path(paths[0]).stem().string());
  EXPECT_EQ(QELTSvgWriter::FileStem(std::string(100, 'x')), std::string(100, 'x')) << "100 bytes are kept whole";
}

TEST_F(SvgWriterTest, ThePictureIsSizedInMillimetresAndDrawnInModelUnits) {
  AddFrame("PMI-FCF-1");
  struct Case {
    const char* name;
    QELTUnit unit;
    double millimetresPerUnit;  // the option
    double scale;               // millimetres per viewBox unit expected
  };
  const Case cases[] = {
      {"millimetre document", QELT_UNIT_MILLIMETER, 0.0, 1.0},
      {"inch document", QELT_UNIT_INCH, 0.0, 25.4},
      {"document without a unit", QELT_UNIT_NONE, 0.0, 1.0},
      {"scale given", QELT_UNIT_INCH, 2.0, 2.0},
  };
  static const std::regex size(
      R"re(viewBox="[-0-9.]+ [-0-9.]+ ([0-9.]+) ([0-9.]+)" width="([0-9.]+)mm" height="([0-9.]+)mm")re");
  for (const Case& c : cases) {
    document.SetUnit(c.unit);
    QELTSvgWriterOptions options;
    options.millimetresPerUnit = c.millimetresPerUnit;
    paths.clear();
    QELTWriteReport report;
    ASSERT_EQ(QELTSvgWriter::Write(document, directory.c_str(), options, paths, report), QELT_S_OK) << report.error;
    const std::string svg = Read(paths.at(0));
    std::smatch match;
    ASSERT_TRUE(std::regex_search(svg, match, size)) << c.name << ": " << svg.substr(0, 200);
    EXPECT_NEAR(std::stod(match[3]), std::stod(match[1]) * c.scale, 0.01) << c.name;
    EXPECT_NEAR(std::stod(match[4]), std::stod(match[2]) * c.scale, 0.01) << c.name;
  }
}

TEST_F(SvgWriterTest, FolderThatCannotBeWrittenFailsWithoutLeavingAFile) {
  AddFrame("PMI-FCF-1");
  for (const std::filesystem::path& folder : {directory / "missing", directory / "file.txt"}) {
    std::ofstream(directory / "file.txt") << "x";
    message.clear();
    EXPECT_EQ(QELTSvgWriter::Write(document, folder.c_str(), QELTSvgWriterOptions(), paths, message), QELT_E_FAIL);
    EXPECT_NE(message.find("cannot write"), std::string::npos) << message;
    EXPECT_TRUE(paths.empty());
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(directory), {}), 1) << "only file.txt is left";
  QELTDocument empty;
  EXPECT_EQ(QELTSvgWriter::Write(empty, directory.c_str(), QELTSvgWriterOptions(), paths, message), QELT_E_NOT_FOUND);
  EXPECT_EQ(QELTSvgWriter::Write(document, nullptr, QELTSvgWriterOptions(), paths, message), QELT_E_INVALID_ARGUMENT);
}

TEST_F(SvgWriterTest, FilesBesideTheOutputAndOtherWritersOfTheFolderAreLeftAlone) {
  AddFrame("PMI-FCF-1");
  std::ofstream(directory / "PMI-FCF-1.svg.partial") << "someone else's";
  ASSERT_EQ(Write(), QELT_S_OK) << message;
  const std::string alone = Read(paths.at(0));
  // Writers in several processes at once, each putting the same files in place.
  std::vector<pid_t> writers;
  for (int i = 0; i < 4; ++i) {
    const pid_t pid = fork();
    if (pid == 0) {
      _exit(Write() == QELT_S_OK ? 0 : 1);
    }
    writers.push_back(pid);
  }
  for (pid_t pid : writers) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  }
  EXPECT_EQ(Read(directory / "PMI-FCF-1.svg"), alone);
  EXPECT_EQ(Read(directory / "PMI-FCF-1.svg.partial"), "someone else's");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(directory), {}), 2);
}

}  // namespace
