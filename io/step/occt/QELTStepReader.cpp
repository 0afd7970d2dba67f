#include "QELTStepReader.h"

#include <cmath>
#include <cstdio>
#include <exception>
#include <future>
#include <memory>
#include <mutex>
#include <system_error>
#include <utility>

#include <Interface_Static.hxx>
#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <Message_Printer.hxx>
#include <Resource_Unicode.hxx>
#include <Standard_Failure.hxx>
#include <STEPControl_Reader.hxx>
#include <TCollection_AsciiString.hxx>
#include <TCollection_ExtendedString.hxx>
#include <TCollection_HAsciiString.hxx>
#include <TDF_Tool.hxx>
#include <TDataStd_Name.hxx>
#include <TransferBRep.hxx>
#include <Transfer_Binder.hxx>
#include <XCAFApp_Application.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XSControl_TransferReader.hxx>
#include <XSControl_WorkSession.hxx>

#include "QELTDefaultVisualizationCaptureArray.h"
#include "QELTDefaultVisualizationViewArray.h"
#include "QELTIoConventions.h"
#include "QELTIoText.h"
#include "QELTModelFill.h"
#include "QELTStepInternal.h"
#include "occt/QELTStepAssemblyPlacement.h"
#include "bridge/QELTStepPresentationFill.h"
#include "decoder/QELTStepText.h"

namespace qelt_step {

// ---- strings -------------------------------------------------------------

QELTString ToQelt(const TCollection_ExtendedString& text) {
  std::u16string units(static_cast<std::size_t>(text.Length()), u'\0');
  for (int i = 1; i <= text.Length(); ++i) {
    units[static_cast<std::size_t>(i - 1)] = static_cast<char16_t>(text.Value(i));
  }
  return QELTString(units.c_str());
}

QELTString ToQelt(const std::string& utf8) { return ToQelt(TCollection_ExtendedString(utf8.c_str(), Standard_True)); }

std::string ToUtf8(const TCollection_ExtendedString& text) {
  const int length = text.LengthOfCString();
  std::string utf8(static_cast<std::size_t>(length), '\0');
  Standard_PCharacter buffer = utf8.data();
  text.ToUTF8CString(buffer);
  utf8.resize(static_cast<std::size_t>(length));
  return utf8;
}

std::string ToUtf8(const Handle(TCollection_HAsciiString) & text) {
  if (text.IsNull()) return std::string();
  // Read as UTF-8: ASCII names come through unchanged, and multi-byte ones
  // are not cut into single bytes.
  return ToUtf8(TCollection_ExtendedString(text->ToCString(), Standard_True));
}

std::string ToUtf8(const QELTString& text) { return qelt_io::ToUtf8(text); }

std::string LabelName(const TDF_Label& label) {
  Handle(TDataStd_Name) name;
  if (label.IsNull() || !label.FindAttribute(TDataStd_Name::GetID(), name)) return std::string();
  return ToUtf8(name->Get());
}

std::string LabelEntry(const TDF_Label& label) {
  TCollection_AsciiString entry;
  TDF_Tool::Entry(label, entry);
  return entry.ToCString();
}

// ---- small model objects ---------------------------------------------------

QELTDefaultVisualizationSceneGraphNodeHandle NewNode(const QELTString& name) {
  QELTDefaultVisualizationSceneGraphNodeHandle node(new QELTDefaultVisualizationSceneGraphNode);
  qelt_io::Require(node->SetName(name), "the name of a node");
  return node;
}

QELTDefaultVisualizationColorHandle NewSrgbColor(int red, int green, int blue) {
  QELTDefaultVisualizationColorHandle color(new QELTDefaultVisualizationColor);
  const unsigned short rgb[3] = {static_cast<unsigned short>(red), static_cast<unsigned short>(green),
                                 static_cast<unsigned short>(blue)};
  qelt_io::Require(color->SetRGBColor(rgb), "a colour");
  qelt_io::Require(color->SetAlpha(255), "a colour's alpha");
  return color;
}

QELTDefaultVisualizationEntityIDHandle NewEntityID(int number) {
  if (number <= 0) return QELTDefaultVisualizationEntityIDHandle();
  QELTDefaultVisualizationEntityIDHandle id(new QELTDefaultVisualizationEntityID);
  qelt_io::Require(id->SetLongEntityID(number), "the entity number #" + std::to_string(number));
  return id;
}

bool AddChild(QELTDefaultVisualizationSceneGraphNode* parent, QELTVisualizationSceneGraphNode* child) {
  return parent->AddChild(child).IsSuccess();
}

// ---- the session -----------------------------------------------------------

ReadSession::~ReadSession() {
  stopDecoding = true;  // a decoding still under way is not waited for to its end
  if (document.IsNull()) return;
  // The XCAF graph nodes (GDT to shape links, layers) hold their fathers and
  // children by handle in both directions; closing the document does not
  // break those cycles, forgetting the attributes does.
  document->Main().Root().ForgetAllAttributes(Standard_True);
  Handle(XCAFApp_Application) application = XCAFApp_Application::GetApplication();
  if (document->IsOpened()) application->Close(document);
}

void ReadSession::ReleaseModelObjects() {
  ReleaseHeldWarnings();  // a read that failed while they were held still hands them over
  root = QELTDefaultVisualizationSceneGraphNodeHandle();
  geometry = QELTDefaultVisualizationSceneGraphNodeHandle();
  pmi = QELTDefaultVisualizationSceneGraphNodeHandle();
  pmiGroups.clear();
  bodies.Clear();
  views.clear();
  for (Annotation& annotation : annotations) {
    annotation.body = nullptr;
    annotation.node = nullptr;
    annotation.cellStrokes = nullptr;
  }
}

void ReadSession::ReleaseHeldWarnings() {
  holdingWarnings = false;
  for (std::string& warning : heldWarnings) model.AddWarning(std::move(warning));
  heldWarnings.clear();
}

void ReadSession::Warn(std::string warning) {
  if (holdingWarnings) {
    heldWarnings.push_back(std::move(warning));
  } else {
    model.AddWarning(std::move(warning));
  }
}

void ReadSession::ReleaseReader() {
  // shapeEntities keeps the addresses of shapes this may free. Only shapes
  // of the document are looked up, and those live on, so no freed address
  // can be found again.
  process.Nullify();
  stepModel.Nullify();
  reader.reset();
}

int ReadSession::EntityNumber(const Handle(Standard_Transient) & entity) const {
  if (entity.IsNull() || stepModel.IsNull()) return 0;
  const int number = stepModel->IdentLabel(entity);
  return number > 0 ? number : 0;
}

int ReadSession::ShapeEntityNumber(const TopoDS_Shape& shape) const {
  if (shape.IsNull()) return 0;
  auto found = shapeEntities.find(shape.TShape().get());
  return found == shapeEntities.end() ? 0 : found->second;
}

namespace {

// The document unit closest to `metres` (one unit in metres); none when the
// file's unit is not one the model knows.
QELTUnit UnitFromMetres(double metres) {
  static const QELTUnit kUnits[] = {QELT_UNIT_MILLIMETER, QELT_UNIT_CENTIMETER, QELT_UNIT_METER,     QELT_UNIT_INCH,
                                    QELT_UNIT_FOOT,       QELT_UNIT_MICROMETER, QELT_UNIT_KILOMETER, QELT_UNIT_MIL,
                                    QELT_UNIT_YARD,       QELT_UNIT_MILE};
  for (QELTUnit unit : kUnits) {
    const double reference = qelt_io::MetresPerUnit(unit);
    if (std::fabs(metres - reference) <= 1e-9 * reference) return unit;
  }
  return QELT_UNIT_NONE;
}

bool FileIsReadable(const char* path, long& size) {
  std::FILE* file = std::fopen(path, "rb");
  if (!file) return false;
  size = std::fseek(file, 0, SEEK_END) == 0 ? std::ftell(file) : -1;
  std::fclose(file);
  return true;
}

std::string Megabytes(unsigned long long bytes) {
  return std::to_string((bytes + (1ULL << 20) - 1) >> 20) + " MB";
}

// Open CASCADE's lexer refuses a string literal longer than this (characters
// between the quotes), and says only that the file cannot be parsed.
constexpr std::size_t kLongestStringOpenCascadeReads = 16380;

// What to say of a file Open CASCADE refused: the string it cannot read when
// the file's text holds one, else the general case.
std::string WhyRefused(ReadSession& session, long size) {
  const StepFile::LongestString longest = LongestStringOfRefusedFile(session, size);
  if (longest.length <= kLongestStringOpenCascadeReads) return "not a STEP file, or one that cannot be parsed";
  const std::string holder = longest.id > 0 ? "instance " + Label(longest.id) : "the header";
  return holder + " holds a string of " + std::to_string(longest.length) +
         " characters; Open CASCADE reads strings of at most " + std::to_string(kLongestStringOpenCascadeReads);
}

void MapShapeEntities(ReadSession& session) {
  const int mapped = session.process->NbMapped();
  session.shapeEntities.reserve(static_cast<std::size_t>(mapped));
  session.entityShapes.reserve(static_cast<std::size_t>(mapped));
  for (int i = 1; i <= mapped; ++i) {
    const Handle(Transfer_Binder)& binder = session.process->MapItem(i);
    if (binder.IsNull() || !binder->HasResult()) continue;
    const TopoDS_Shape shape = TransferBRep::ShapeResult(binder);
    if (shape.IsNull()) continue;
    const int number = session.EntityNumber(session.process->Mapped(i));
    if (number <= 0) continue;
    session.shapeEntities.emplace(shape.TShape().get(), number);
    session.entityShapes.emplace(number, shape);
  }
}

void SetDocumentUnit(ReadSession& session) {
  double metres = 0.0;
  // Open CASCADE knows no unit when it transferred nothing (tessellated geometry only).
  if ((!XCAFDoc_DocumentTool::GetLengthUnit(session.document, metres) || metres <= 0.0) &&
      (metres = FileLengthUnitMetres(session)) <= 0.0) {
    session.Warn("the file names no length unit: the document has none");
    return;
  }
  const QELTUnit unit = UnitFromMetres(metres);
  if (unit == QELT_UNIT_NONE) {
    session.Warn("the file's length unit (" + std::to_string(metres) +
                 " m) has no document unit: the document has none");
  }
  session.model.GetDocument().SetUnit(unit);
}

}  // namespace

QELTResult OpenFile(ReadSession& session, const char* path, std::string& message) {
  session.path = path;
  long size = -1;
  if (!FileIsReadable(path, size)) {
    message = session.path + ": cannot open the file";
    return QELT_E_NOT_FOUND;
  }
  if (size == 0) {
    message = session.path + ": the file is empty";
    return QELT_E_FAIL;
  }
  // Open CASCADE takes a second to refuse a 4 GB file of zeros; its first
  // bytes say as much at once, and nothing more of it is read.
  if (!FileBeginsAsStep(session.path)) {
    message = session.path + ": reading: not a STEP file: it does not begin with ISO-10303-21;";
    return QELT_E_FAIL;
  }
  const unsigned long long limit = ProcessMemoryLimit();
  if (limit > 0 && static_cast<unsigned long long>(size) > limit) {
    message = session.path + ": reading: the file (" + Megabytes(static_cast<unsigned long long>(size)) +
              ") is larger than the memory limit of the process (" + Megabytes(limit) + ")";
    return QELT_E_FAIL;
  }
  session.reader->SetColorMode(true);
  session.reader->SetNameMode(true);
  session.reader->SetLayerMode(true);
  session.reader->SetPropsMode(true);
  // The PMI's meaning comes from the file's own text (ReadPresentation), not
  // from Open CASCADE's GD&T transfer.
  session.reader->SetGDTMode(false);
  session.reader->SetMatMode(true);
  // Saved views come from the file's own camera models (FillSavedViews).
  session.reader->SetViewMode(false);
  session.reader->SetSHUOMode(true);
  StartDecodingText(session);
  if (session.reader->ReadFile(path) != IFSelect_RetDone) {
    message = session.path + ": reading: " + WhyRefused(session, size);
    return QELT_E_FAIL;
  }
  session.stepModel = session.reader->ChangeReader().StepModel();
  // Geometry given as tessellation only is no shape to Open CASCADE 7.6.
  const bool hasRoots = !session.stepModel.IsNull() && session.reader->NbRootsForTransfer() > 0;
  if (session.stepModel.IsNull() || (!hasRoots && !HasTessellatedGeometry(session))) {
    message = session.path + ": reading: the file holds no shape";
    return QELT_E_FAIL;
  }
  XCAFApp_Application::GetApplication()->NewDocument("MDTV-XCAF", session.document);
  session.options.progress.Report("transferring");
  if (hasRoots) PlaceAssemblyInstances(session);
  if (hasRoots && !session.reader->Transfer(session.document) && !HasTessellatedGeometry(session)) {
    message = session.path + ": transfer: the file holds no shape that can be transferred";
    return QELT_E_FAIL;
  }
  session.shapeTool = XCAFDoc_DocumentTool::ShapeTool(session.document->Main());
  session.colorTool = XCAFDoc_DocumentTool::ColorTool(session.document->Main());
  session.layerTool = XCAFDoc_DocumentTool::LayerTool(session.document->Main());
  session.process = session.reader->ChangeReader().WS()->TransferReader()->TransientProcess();
  MapShapeEntities(session);
  SetDocumentUnit(session);
  return QELT_S_OK;
}

void Publish(ReadSession& session) {
  QELTDefaultVisualizationExporter& exporter = session.model.GetExporter();
  qelt_io::Require(exporter.SetSceneRoot(session.root), "the scene root");
  QELTDefaultVisualizationViewArrayHandle views(new QELTDefaultVisualizationViewArray);
  QELTDefaultVisualizationCaptureArrayHandle captures(new QELTDefaultVisualizationCaptureArray);
  for (const SavedView& saved : session.views) {
    qelt_io::Require(views->AddView(saved.view), "a saved view");
    qelt_io::Require(captures->AddCapture(saved.capture), "a saved view's capture");
  }
  qelt_io::Require(exporter.SetViews(views), "the saved views");
  qelt_io::Require(exporter.SetCaptures(captures), "the saved views' captures");
}

}  // namespace qelt_step

namespace {

// Open CASCADE reports through its default messenger, which prints to
// standard output; the reader reports through its result instead.
void SilenceOpenCascade() {
  static std::once_flag once;
  std::call_once(once, [] { Message::DefaultMessenger()->RemovePrinters(STANDARD_TYPE(Message_Printer)); });
}

bool OptionsAreValid(const QELTStepReaderOptions& options) {
  return options.relativeDeflection > 0.0 && options.relativeDeflection < 1.0 && options.angularDeflection > 0.0 &&
         options.angularDeflection <= M_PI;
}

// The reader's settings are process-wide in Open CASCADE (Interface_Static):
// one read at a time.
std::mutex& ReadMutex() {
  static std::mutex mutex;
  return mutex;
}

// The PMI, tied to the STEP model's entities. Its warnings wait for the
// geometry's.
void ReadAnnotations(qelt_step::ReadSession& session, const char*& step) {
  session.HoldWarnings();
  qelt_step::CreateRootNodes(session);
  if (session.options.readPmi) {
    step = "reading the PMI";
    qelt_step::ReadPresentation(session);
  }
}

// The model from the meshed parts and the annotations read.
QELTResult FillModel(qelt_step::ReadSession& session, const char*& step, std::string& message) {
  step = "filling the geometry";
  session.options.progress.Report("filling the model");
  const QELTResult result = qelt_step::FillGeometry(session, message);
  session.ReleaseHeldWarnings();
  if (!result.IsSuccess()) return result;
  if (session.options.readPmi) {
    step = "reading the PMI";
    qelt_step::AnchorAtReferredShapes(session);
    qelt_step::WritePmiTexts(session);
  }
  if (session.options.readViews) {
    step = "reading the saved views";
    qelt_step::FillSavedViews(session);
  }
  qelt_step::Publish(session);
  return QELT_S_OK;
}

QELTResult ReadSteps(qelt_step::ReadSession& session, const char* path, const char*& step, std::string& message) {
  step = "reading";
  session.options.progress.Report("reading");
  const QELTResult result = qelt_step::OpenFile(session, path, message);
  if (!result.IsSuccess()) return result;
  step = "meshing";
  // Open CASCADE's reader (the file's entities, about as large as the
  // transferred document) goes before the parts are meshed, as soon as the
  // annotations are read: meshed beside it, or on a thread whose allocations
  // cannot reuse its memory, a 15 MB part peaked at 326 MiB instead of 214.
  ReadAnnotations(session, step);
  session.ReleaseReader();
  step = "meshing";
  qelt_step::MeshPrototypes(session);
  return FillModel(session, step, message);
}

void DescribeFailure(const std::string& path, const char* step, std::string& message) {
  try {
    throw;
  } catch (const Standard_Failure& failure) {
    const char* what = failure.GetMessageString();
    message = path + ": " + step + ": " + failure.DynamicType()->Name() +
              (what && *what ? std::string(" (") + what + ")" : std::string());
  } catch (const std::exception& failure) {
    message = path + ": " + step + ": " + failure.what();
  } catch (...) {
    message = path + ": " + step + ": unknown failure";
  }
}

// One read's session with the copy of the options it refers to: the session
// outlives the call by its release.
struct ReadWork {
  ReadWork(const QELTStepReaderOptions& readOptions, QELTImportedModel& model)
      : options(readOptions), session(std::make_unique<qelt_step::ReadSession>(options, model)) {}
  QELTStepReaderOptions options;
  std::unique_ptr<qelt_step::ReadSession> session;
};

// Open CASCADE's parse, transfer and meshing, then the fill of the model, on
// the caller's thread, whose heap the caller's own program shares (a thread of
// the reader's own would take another arena of the C library). The session
// comes back holding none of the model's objects, or null when it could not
// be made.
std::unique_ptr<ReadWork> ReadHere(const char* path, const QELTStepReaderOptions& options, QELTImportedModel& model,
                                   QELTResult& result, std::string& message) {
  const char* step = "reading";
  std::unique_ptr<ReadWork> work;
  try {
    work = std::make_unique<ReadWork>(options, model);
    result = ReadSteps(*work->session, path, step, message);
  } catch (...) {
    DescribeFailure(path, step, message);
    result = QELT_E_FAIL;
  }
  if (work) work->session->ReleaseModelObjects();
  return work;
}

void FreeUnderReadLock(std::unique_ptr<ReadWork>& work) {
  std::lock_guard<std::mutex> lock(ReadMutex());
  work.reset();
}

// Frees what Open CASCADE read the file into (the reader, the XCAF document,
// the decoded text) on a thread of its own while the caller uses the model;
// here when no thread can be started. The read lock is held: Open CASCADE's
// application and settings are process-wide, and the next read waits.
void Release(std::unique_ptr<ReadWork> work, QELTImportedModel& model) {
  if (!work) return;
  std::shared_ptr<std::unique_ptr<ReadWork>> held;
  try {
    held = std::make_shared<std::unique_ptr<ReadWork>>(std::move(work));
    model.KeepPendingRelease(std::async(std::launch::async, [held] { FreeUnderReadLock(*held); }));
    return;
  } catch (...) {
    // No thread, or no memory for its state.
  }
  FreeUnderReadLock(held ? *held : work);
}

}  // namespace

QELTResult QELTStepReader::Read(const char* path, const QELTStepReaderOptions& options, QELTImportedModel& model,
                                std::string& message) {
  message.clear();
  if (!path || !*path) {
    message = "no file given";
    return QELT_E_INVALID_ARGUMENT;
  }
  if (!OptionsAreValid(options)) {
    message = std::string(path) + ": mesh options out of range";
    return QELT_E_INVALID_ARGUMENT;
  }
  try {
    QELTResult result = QELT_E_FAIL;
    std::unique_ptr<ReadWork> work;
    {
      std::lock_guard<std::mutex> lock(ReadMutex());
      SilenceOpenCascade();
      work = ReadHere(path, options, model, result, message);
    }
    // Outside the lock: a second read of the same model waits here for the
    // release of the first, which takes the lock.
    Release(std::move(work), model);
    return result;
  } catch (...) {
    DescribeFailure(path, "reading", message);
  }
  return QELT_E_FAIL;
}
