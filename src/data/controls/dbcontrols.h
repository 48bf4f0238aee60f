#pragma once
// Data-bound controls: a data source over the current record of a data set, with the
// fields a screen shows (stored fields and lookup fields, each with its caption), and the
// controls bound to one of those fields: plain and upper-case edits, a date edit that may
// stay empty (with a calendar drop-down), a list of fixed entries, a lookup list, a find
// edit, and the grid model of the data set's rows with a filter.
//
// Rules:
// - A field's text is its display text (Field::displayText): dates dd/mm/yyyy, numbers with
//   a decimal comma and no thousands separator, the display format applied ("000" on short
//   code fields). Edits show and take that text; an empty text stores NULL.
// - A lookup field is not stored: it shows the result field of the lookup data set's row
//   whose key field's text equals the text of the row's key field (so a short code 5 shown
//   as "005" finds the lookup key "005"); no such row shows nothing.
// - Edits write their text into the field when they lose the focus and when the data source
//   gathers pending texts (updateRecord, called before a post); lists write when an entry is
//   chosen. Every write tells the other controls on the same field, so that two controls
//   on one field stay in step. A text the field refuses is never cut: it throws a FieldRefusal
//   that names the control and the field by its caption (too long, not a date, not a number,
//   out of range, negative where the control wants none, not the digits of a masked edit), from
//   updateRecord at a save and through DataSource::refused when the focus leaves the control;
//   the text stays pending until it is corrected. Leaving for a widget marked with
//   setSkipsFieldChecks (a cancel button), for another window or a popup checks nothing.
// - A number field takes what a person types in the Brazilian form: "." groups thousands and
//   "," is the decimal point ("1.500" is 1500, "1.500,75" and "1500,75" are 1500.75); "1.5",
//   "1,5,0", "inf" or "1e5" are refused. Text that programs hand the data layer keeps its
//   machine form.
// - A masked edit (setDigitMasks: CEP, CPF, PIS, CNPJ) takes the digits with or without the
//   mask's separators, stores the digits and shows them in the mask whose digit count they
//   fill (a number field's digits with its leading zeros).
// - A fixed-entry list shows the entry whose stored value equals the field's: number fields
//   compare as numbers, text fields exactly; no match (or an empty field without an empty
//   entry) shows no entry.
// - The data source reads no data set by itself: its owner calls recordChanged() after moving
//   the cursor or changing its state, and refreshLookups() after the lookup data sets changed.
#include "data/db.h"

#include <QAbstractTableModel>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>
#include <map>
#include <optional>
#include <vector>

class QCalendarWidget;
class QListWidget;

namespace plat {

class DataGrid;

// The machine form ("1500.75") of a number typed in the Brazilian form ("1.500,75"); nothing
// when the text is not such a number. Thousands are groups of three after the first.
std::optional<QString> typedNumberText(const QString& typed);

// A field a screen shows: a stored field of the data set, or a lookup field.
struct BoundField {
    QString name;             // stored: the data set's field; lookup: a name of its own
    QString label;            // the caption; empty: the stored field's display label
    QString gridFormat;       // a number's format in grids ("#,##0.00"); empty: its display text
    // Lookup fields only (lookupDataSet set):
    QString keyField;         // the row's field holding the code
    DataSet* lookupDataSet = nullptr;
    QString lookupKeyField;
    QString lookupResultField;
    bool isLookup() const { return lookupDataSet != nullptr; }
};

class BoundControl;

// A text that the field of a control does not take; text() is the clerk's message, naming the
// field by the control's caption.
class FieldRefusal : public DbError {
public:
    FieldRefusal(BoundControl* control, const QString& text) : DbError(text), m_control(control) {}
    BoundControl* control() const { return m_control; }

private:
    BoundControl* m_control;
};

// Focus moving to this widget does not check the text of the control it leaves.
void setSkipsFieldChecks(QWidget* w);

// A click into an edit with an input mask (a date, an hour): into an empty mask it puts the
// cursor at the first position, so that what is typed fills the mask from the start; the click
// that enters a filled edit selects its whole text. Later clicks place the cursor as usual.
void setMaskClickRule(QLineEdit* e);

class DataSource : public QObject {
    Q_OBJECT
public:
    explicit DataSource(QObject* parent = nullptr);

    void setDataSet(DataSet* ds) { m_ds = ds; }
    DataSet* dataSet() const { return m_ds; }
    // The fields shown, in field order; without any, every field of the open data set.
    void setFields(std::vector<BoundField> fields) { m_fields = std::move(fields); }
    std::vector<BoundField> fields() const;
    const BoundField* boundField(const QString& name) const;   // letter case ignored
    // The caption: a field of the screen without one shows its name; other fields their
    // display label.
    QString label(const QString& name) const;
    // The stored field a control on this field writes: a lookup field's key field.
    QString storedField(const QString& name) const;
    // The first field whose caption equals the text, else a field of that name; "" for none.
    QString fieldByLabelOrName(const QString& text) const;

    bool editing() const;                       // the data set is in Edit or Insert state
    // The current record's text of a field ("" when inactive, without a row or unknown).
    QString fieldText(const QString& name) const;
    // The stored value of the current record (null for lookup and unknown fields).
    QVariant fieldValue(const QString& name) const;
    // Writes the text (or value) into the field and tells the controls bound to it.
    void setFieldText(const QString& name, const QString& text);
    void setFieldValue(const QString& name, const QVariant& value);

    // The lookup text of a key text for a lookup field.
    QString lookupText(const BoundField& f, const QString& keyText) const;
    void refreshLookups();

    // Every bound control writes its pending text; the first refused text throws its
    // FieldRefusal, other errors propagate.
    void updateRecord();
    void recordChanged();

    void attach(BoundControl* c);
    void detach(BoundControl* c);

signals:
    void recordMoved();                         // cursor moved or state changed
    void fieldChanged(const QString& name);     // a field of the current record was written
    // The focus left a control whose text its field refuses (the text stays pending).
    void refused(plat::BoundControl* control, const QString& message);

private:
    DataSet* m_ds = nullptr;
    std::vector<BoundField> m_fields;
    std::vector<BoundControl*> m_controls;
    // lookup field name -> key text -> result text
    std::map<QString, std::map<QString, QString>> m_lookups;
};

// What every bound control shares: its source and field, reading and writing.
class BoundControl {
public:
    virtual ~BoundControl();
    void bind(DataSource* src, const QString& fieldName);
    DataSource* dataSource() const { return m_src; }
    QString fieldName() const { return m_field; }
    // Shows the field's current value.
    virtual void readFromField() = 0;
    // Writes a pending change into the field (nothing when unchanged).
    virtual void writeToField() {}
    // writeToField with a refused text as a FieldRefusal of this control.
    void commit();
    // The field's name for the clerk: the control's label; else the field's caption.
    void setCaption(const QString& c) { m_caption = c; }
    QString caption() const;

protected:
    // commit() when the focus leaves the control; a refusal goes to DataSource::refused unless
    // the focus went where no check is wanted.
    void commitOnLeave(QFocusEvent* e);
    QPointer<DataSource> m_src;
    QString m_field;
    QString m_caption;
};

// Plain edit; upper case when asked (what is typed is turned into capitals).
class DbEdit : public QLineEdit, public BoundControl {
    Q_OBJECT
public:
    explicit DbEdit(QWidget* parent = nullptr);
    void setUpperCase(bool on) { m_upper = on; }
    // Puts a text in as if typed (a code filled by a picker) and writes it into the field.
    void setTextAsTyped(const QString& t);
    // Masks such as "000.000.000-00" ('0' a digit, any other character a separator).
    void setDigitMasks(const QStringList& masks);
    QStringList digitMasks() const { return m_masks; }
    // Refuses a number below zero.
    void setNonNegative(bool on) { m_nonNegative = on; }
    // Turns what was typed into the form the field keeps (a short code filled with zeros)
    // before it is written; the edit then shows that form.
    void setTypedForm(std::function<QString(const QString&)> f) { m_typedForm = std::move(f); }
    void readFromField() override;
    void writeToField() override;

protected:
    void focusOutEvent(QFocusEvent* e) override;

private:
    // The text the field is given: a masked edit's digits; a refusal throws.
    QString fieldTextOf(const QString& typed);
    bool m_upper = false;
    bool m_dirty = false;
    bool m_nonNegative = false;
    QStringList m_masks;
    std::function<QString(const QString&)> m_typedForm;
};

// Date edit that may stay empty: "dd/mm/yyyy" or nothing; the button or Alt+Down opens a
// calendar, whose chosen day fills the edit.
class DbDateEdit : public QLineEdit, public BoundControl {
    Q_OBJECT
public:
    explicit DbDateEdit(QWidget* parent = nullptr);
    void readFromField() override;
    void writeToField() override;
    // The date typed; a null date when the edit is empty.
    QDate date() const;
    void setDate(const QDate& d);
    void showCalendar();
    QCalendarWidget* calendar() const { return m_calendar; }

protected:
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    bool m_dirty = false;
    QCalendarWidget* m_calendar = nullptr;
};

// Drop-down list of fixed entries: shows an entry's text, stores its value.
struct FixedEntry {
    QVariant value;           // null: the entry empties the field
    QString text;
};

class DbFixedCombo : public QComboBox, public BoundControl {
    Q_OBJECT
public:
    explicit DbFixedCombo(QWidget* parent = nullptr);
    void setEntries(const std::vector<FixedEntry>& entries);
    void readFromField() override;
    // The entry index of a stored value, -1 when none matches.
    int indexOfValue(const QVariant& stored) const;

private:
    std::vector<FixedEntry> m_entries;
};

// Lookup list, bound to a lookup field: shows the list field of that field's lookup data set's
// rows and stores the chosen row's key into its key field.
class DbLookupCombo : public QComboBox, public BoundControl {
    Q_OBJECT
public:
    explicit DbLookupCombo(QWidget* parent = nullptr);
    // Reads the lookup rows again (their key order).
    void refreshList();
    void readFromField() override;

private:
    QStringList m_keys;
};

// Find edit: bound to a field of a data source, in filter or navigate style. The owner acts
// on searchChanged (filter the rows, or move to the first match).
class DbFindEdit : public QLineEdit {
    Q_OBJECT
public:
    enum class Style { Filter, Navigate };
    explicit DbFindEdit(QWidget* parent = nullptr);
    void setDataSource(DataSource* src) { m_src = src; }
    DataSource* dataSource() const { return m_src; }
    void setFieldName(const QString& f);
    QString fieldName() const { return m_field; }
    void setStyle(Style s);
    Style style() const { return m_style; }
    // Whether a cell text matches the typed text: contains it, letter case and accents ignored.
    static bool matches(const QString& cell, const QString& typed);

signals:
    void searchChanged();

private:
    QPointer<DataSource> m_src;
    QString m_field;
    Style m_style = Style::Filter;
};

// The rows of a data source's data set as a grid model: one column per bound field (header:
// the caption; FieldNameRole: the field name), cells with the field texts (a number field in
// its bound field's grid format where it has one), optionally only
// the rows whose field contains a text.
class DataSourceModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DataSourceModel(DataSource* src, QObject* parent = nullptr);
    DataSource* dataSource() const { return m_src; }
    // Reads every row of the data set again (its order), the filter kept; empty when inactive.
    // A read that fails throws and leaves the rows shown as they were.
    void refresh();
    void setFilter(const QString& fieldName, const QString& text);
    void clearFilter() { setFilter(QString(), QString()); }

    // The first shown row whose field matches the text; -1 when none.
    int findRow(const QString& fieldName, const QString& text) const;
    // The shown row holding the data set's current record; -1 when none.
    int rowOfCurrent() const;
    // Moves the data set's cursor onto a shown row (by its primary key, else by its values).
    bool moveCursorTo(int row);
    const Row& row(int r) const { return m_rows[size_t(m_shown[size_t(r)])].row; }
    int totalRows() const { return int(m_rows.size()); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;
    int columnOf(const QString& fieldName) const;

private:
    struct Line {
        Row row;
        QStringList texts;
    };
    void applyFilter();
    bool sameRecord(const Row& r) const;
    QPointer<DataSource> m_src;
    std::vector<BoundField> m_fields;
    std::vector<Line> m_rows;
    std::vector<int> m_shown;
    QString m_filterField, m_filterText;
};

// The grid's column chooser ("Sel. Colunas"): one tick per column, "&OK" keeps the choice;
// at least one column stays visible ("Sel. ao menos uma coluna").
class ColumnChooser : public QDialog {
    Q_OBJECT
public:
    explicit ColumnChooser(DataGrid* grid, QWidget* parent = nullptr);
    QListWidget* list() const { return m_list; }
    void confirm();

private:
    DataGrid* m_grid;
    QListWidget* m_list;
};

// Puts the arrow that opens the column chooser in the grid's title corner.
void addColumnChooserArrow(DataGrid* grid);

} // namespace plat
