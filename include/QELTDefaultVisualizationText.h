#ifndef QELT_DEFAULT_VISUALIZATION_TEXT_H
#define QELT_DEFAULT_VISUALIZATION_TEXT_H

#include "QELTVisualizationText.h"
#include "QELTVisualizationEntityID.h"

// A text filled once by SetText. It holds one reference on its properties, its color and its entity
// identifier; properties are shared, never copied.
class QELT_VIS_API QELTDefaultVisualizationText : public QELTVisualizationText {
 public:
  // Empty string, no properties, color or identifier, empty PID; reference count 0.
  QELTDefaultVisualizationText();
  // Releases color and identifier, then the properties.
  virtual ~QELTDefaultVisualizationText();

  // Writes QELT_VIS_DATA_TEXT. QELT_S_OK.
  QELTResult GetType(QELTString& type) override;
  // Writes the held identifier (borrowed) or null. QELT_S_OK when not null, else QELT_E_FAIL.
  QELTResult GetEntityID(QELTVisualizationEntityID*& id) override;
  // Writes a copy of the PID. QELT_S_OK when it is not empty, else QELT_E_FAIL.
  QELTResult GetPID(QELTString& pid) const override;
  QELTResult GetText(QELTString& text, QELTVisualizationTextProperties*& properties,
                     QELTVisualizationColor*& color) const override;

  // Null gives QELT_E_INVALID_ARGUMENT and keeps the held identifier; otherwise holds id from now
  // on (releasing the previous one), QELT_S_OK. Allowed at any time.
  virtual QELTResult SetEntityID(QELTVisualizationEntityID* id);
  // Fills the text once: null properties give QELT_E_INVALID_ARGUMENT; a text that holds anything
  // (a string, properties, a color or an identifier) gives QELT_E_FAIL; both change nothing.
  // Otherwise copies the string (empty allowed), holds the properties, and hands color and id to
  // SetTextColor and SetEntityID, a new default color or identifier standing in for a null one.
  // QELT_S_OK, also when a default object could not be created (that member then stays unset). A
  // default object that an overriding setter does not keep is deleted again.
  virtual QELTResult SetText(const QELTString& text, QELTVisualizationTextProperties* properties,
                             QELTVisualizationColor* color, QELTVisualizationEntityID* id);
  // As SetEntityID, for the color.
  virtual QELTResult SetTextColor(QELTVisualizationColor* color);
  // Stores a copy (empty allowed). QELT_S_OK. Allowed at any time.
  virtual QELTResult SetPID(const QELTString& pid);

 private:
  QELTDefaultVisualizationText(const QELTDefaultVisualizationText&) = delete;
  QELTDefaultVisualizationText& operator=(const QELTDefaultVisualizationText&) = delete;

  bool CheckAddTextString() const;
  bool CheckAddTextProperties() const;
  bool CheckAddColor() const;
  bool CheckAddEntityID() const;
  bool CheckAddData() const;
  void CleanUpTextString();
  void CleanUpTextProperties();
  void CleanUpColor();
  void CleanUpEntityID();

  QELTVisualizationColorHandle m_color;
  QELTVisualizationEntityIDHandle m_entityID;
  QELTString m_text;
  QELTVisualizationTextProperties* m_properties;  // one reference held by hand
  QELTString m_pid;
};

QELT_VIS_DECLARE_HANDLE(QELTDefaultVisualizationTextHandle, QELTDefaultVisualizationText);

#endif  // QELT_DEFAULT_VISUALIZATION_TEXT_H
