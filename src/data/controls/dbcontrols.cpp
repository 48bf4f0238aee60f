/*
 * Binds edits, combos and a grid model to the current record of a data set through a DataSource.
 * Its signals make the controls read the field again; an edit marks typed text as pending and
 * writes it when the focus leaves or updateRecord runs, while a combo writes as soon as an item is
 * chosen. A refused write becomes a FieldRefusal worded for the user, and the text stays pending.
 * Lookup texts come from maps filled by refreshLookups, which has to run before the controls and
 * the grid model read them. The model works on a copy of the rows, filters that copy and moves the
 * data set's cursor on request.
 */
#include "data/controls/dbcontrols.h"

#include "platform/clock.h"
#include "platform/datagrid.h"
#include "platform/encoding.h"
#include "platform/messages.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace plat {

// ---------------------------------------------------------------- data source

DataSource::DataSource(QObject* parent) : QObject(parent) {}

// Without fields set for the screen, the data set's own fields are listed. These are built for the
// call and not stored, so boundField does not find them.
std::vector<BoundField> DataSource::fields() const
{
    if (!m_fields.empty() || !m_ds) return m_fields;
    std::vector<BoundField> all;
    for (const FieldDef& d : m_ds->fieldDefs()) {
        BoundField f;
        f.name = d.name;
        f.label = d.displayLabel;
        all.push_back(f);
    }
    return all;
}

// The result points into m_fields and is valid only until that list changes.
const BoundField* DataSource::boundField(const QString& name) const
{
    for (const BoundField& f : m_fields)
        if (f.name.compare(name, Qt::CaseInsensitive) == 0) return &f;
    return nullptr;
}

// The screen's caption goes before the data set's display label; a field known to neither gives an
// empty text.
QString DataSource::label(const QString& name) const
{
    // A field of the screen without a caption shows its name.
    if (const BoundField* f = boundField(name)) return f->label.isEmpty() ? f->name : f->label;
    if (m_ds) {
        const int i = m_ds->fieldIndex(name);
        if (i >= 0) {
            const FieldDef& d = m_ds->fieldDefs()[size_t(i)];
            return d.displayLabel.isEmpty() ? d.name : d.displayLabel;
        }
    }
    return QString();
}

// A lookup field is shown by its result text but stored in its key field, so writes and change
// checks go through this name. Other names come back as they are.
QString DataSource::storedField(const QString& name) const
{
    const BoundField* f = boundField(name);
    return f && f->isLookup() ? f->keyField : name;
}

// Captions are tried over the whole list before names, so a caption that equals another field's
// name wins. Captions must match in case, names need not.
QString DataSource::fieldByLabelOrName(const QString& text) const
{
    const std::vector<BoundField> fs = fields();
    for (const BoundField& f : fs)
        if (label(f.name) == text) return f.name;
    for (const BoundField& f : fs)
        if (f.name.compare(text, Qt::CaseInsensitive) == 0) return f.name;
    return QString();
}

bool DataSource::editing() const
{
    return m_ds && (m_ds->state() == DataSetState::Edit || m_ds->state() == DataSetState::Insert);
}

// The lookup case comes before the search in the data set, because a lookup field need not exist
// there: its key field's text is read by this same method and then translated.
QString DataSource::fieldText(const QString& name) const
{
    if (!m_ds || !m_ds->active()) return QString();
    if (const BoundField* f = boundField(name); f && f->isLookup())
        return lookupText(*f, fieldText(f->keyField));
    const int i = m_ds->fieldIndex(name);
    if (i < 0) return QString();
    if (m_ds->isEmpty()) return QString();
    return m_ds->field(i).displayText();
}

// Gives the raw value and does not translate lookups; ask for the stored field to get a lookup's
// key.
QVariant DataSource::fieldValue(const QString& name) const
{
    if (!m_ds || !m_ds->active() || m_ds->isEmpty()) return {};
    const int i = m_ds->fieldIndex(name);
    return i < 0 ? QVariant() : m_ds->field(i).value();
}

void DataSource::setFieldText(const QString& name, const QString& text)
{
    if (!m_ds) throw DbError(QStringLiteral("Sem conjunto de dados"));
    m_ds->fieldByName(name).setAsString(text);
    // Reached only when the field took the text. A refused text emits nothing, so the edit is not
    // read again and keeps what was typed.
    emit fieldChanged(name);
}

void DataSource::setFieldValue(const QString& name, const QVariant& value)
{
    if (!m_ds) throw DbError(QStringLiteral("Sem conjunto de dados"));
    m_ds->fieldByName(name).setValue(value);
    emit fieldChanged(name);
}

// The maps are keyed by the upper-case field name and then by the key as formatted text, so
// `keyText` must be formatted as refreshLookups formats it. An unknown key gives an empty text.
QString DataSource::lookupText(const BoundField& f, const QString& keyText) const
{
    const auto it = m_lookups.find(f.name.toUpper());
    if (it == m_lookups.end() || keyText.isEmpty()) return QString();
    const auto k = it->second.find(keyText);
    return k == it->second.end() ? QString() : k->second;
}

// Rebuilds the maps from nothing, so a lookup whose data set is closed shows empty texts until
// this runs again with it open.
void DataSource::refreshLookups()
{
    m_lookups.clear();
    for (const BoundField& f : m_fields) {
        if (!f.isLookup() || !f.lookupDataSet->active()) continue;
        DataSet& l = *f.lookupDataSet;
        const int ik = l.fieldIndex(f.lookupKeyField), ir = l.fieldIndex(f.lookupResultField);
        if (ik < 0 || ir < 0) continue;
        auto& map = m_lookups[f.name.toUpper()];
        for (const Row& r : l.snapshot()) {
            const QString key = formatFieldValue(l.fieldDefs()[size_t(ik)], r.v[size_t(ik)]);
            // When a key repeats in the lookup data set, emplace keeps the first row's text and
            // ignores the later ones.
            map.emplace(key, formatFieldValue(l.fieldDefs()[size_t(ir)], r.v[size_t(ir)]));
        }
    }
}

void DataSource::updateRecord()
{
    // Works on a copy, since a commit emits signals and a handler may attach or detach controls.
    // The first refusal leaves the loop, and the controls after it stay uncommitted.
    const std::vector<BoundControl*> cs = m_controls;
    for (BoundControl* c : cs) c->commit();
}

void DataSource::recordChanged() { emit recordMoved(); }

void DataSource::attach(BoundControl* c)
{
    // A control listed twice would be committed twice by updateRecord.
    if (std::find(m_controls.begin(), m_controls.end(), c) == m_controls.end()) m_controls.push_back(c);
}

void DataSource::detach(BoundControl* c) { std::erase(m_controls, c); }

// ---------------------------------------------------------------- bound controls

BoundControl::~BoundControl()
{
    // Takes the control off the list, so that updateRecord does not call a destroyed one.
    if (m_src) m_src->detach(this);
}

void BoundControl::bind(DataSource* src, const QString& fieldName)
{
    if (m_src) m_src->detach(this);
    m_src = src;
    m_field = fieldName;
    if (!src) return;
    src->attach(this);
    // The signals need a QObject as context, which is the widget that also derives from
    // BoundControl; Qt drops the connections when that widget is destroyed.
    QObject* self = dynamic_cast<QObject*>(this);
    QObject::connect(src, &DataSource::recordMoved, self, [this] { readFromField(); });
    QObject::connect(src, &DataSource::fieldChanged, self, [this](const QString& f) {
        // A lookup control reacts to two names: the key field, which is what gets written, and its
        // own field.
        if (f.compare(m_src->storedField(m_field), Qt::CaseInsensitive) == 0 ||
            f.compare(m_field, Qt::CaseInsensitive) == 0)
            readFromField();
    });
    readFromField();
}

namespace {
const char* const kSkipsChecks = "plat_skipsFieldChecks";

bool isNumeric(FieldType t)
{
    return t == FieldType::Number || t == FieldType::Short || t == FieldType::Long || t == FieldType::AutoInc;
}

// For a lookup this is the key field's definition, since a refusal concerns the value being
// stored. Null when there is no source, no data set or no such field.
const FieldDef* fieldDefOf(DataSource* src, const QString& field)
{
    const DataSet* ds = src ? src->dataSet() : nullptr;
    const int i = ds ? ds->fieldIndex(src->storedField(field)) : -1;
    return i < 0 ? nullptr : &ds->fieldDefs()[size_t(i)];
}

QString quoted(const QString& t) { return QLatin1Char('"') + t + QLatin1Char('"'); }

// The hint is added only for digits around a single point: "-12.50" suggests "-12,50", while
// "1.2.3" gets the plain refusal.
QString numberRefusalText(const QString& caption, const QString& typed)
{
    const QString t = typed.trimmed();
    QString r = QString::fromUtf8("%1 não é um número válido (campo %2).").arg(quoted(t), quoted(caption));
    // A decimal point typed for the comma ("1.5"): say how to type it.
    static const QRegularExpression ponto(QStringLiteral("^-?\\d+\\.\\d+$"));
    if (ponto.match(t).hasMatch())
        r += QString::fromUtf8(" Os decimais vêm depois da vírgula: %1.").arg(quoted(QString(t).replace(QLatin1Char('.'), QLatin1Char(','))));
    return r;
}

// The clerk's reading of a text the data layer refused for the field.
QString refusalText(const FieldDef* d, const QString& caption, const QString& typed, const DbError& e)
{
    const QString campo = quoted(caption);
    const QString t = typed.trimmed();
    if (d) switch (d->type) {
        case FieldType::Alpha:
            // Measured on the untrimmed text, because spaces take room too: "ABC" with two spaces
            // after it is 5 characters and exceeds a size of 4.
            if (d->size > 0 && typed.size() > d->size)
                return QString::fromUtf8("O campo %1 aceita no máximo %2 caracteres: %3 tem %4.")
                    .arg(campo).arg(d->size).arg(quoted(typed)).arg(typed.size());
            break;
        case FieldType::Date: return QString::fromUtf8("%1 não é uma data válida (campo %2).").arg(quoted(t), campo);
        case FieldType::Short:
        case FieldType::Long:
        case FieldType::AutoInc: {
            // A text that reads as a whole number was refused for its range, any other for its
            // form: "40000" in a Short is outside the limits, "12a" is no whole number.
            bool ok = false;
            t.toLongLong(&ok);
            return ok ? QString::fromUtf8("O valor %1 está fora dos limites do campo %2.").arg(t, campo)
                      : QString::fromUtf8("%1 não é um número inteiro válido (campo %2).").arg(quoted(t), campo);
        }
        case FieldType::Number:
            // A number of the right form beyond what the field holds.
            if (dynamic_cast<const OutOfRange*>(&e))
                return QString::fromUtf8("O valor %1 está fora dos limites do campo %2.").arg(t, campo);
            return numberRefusalText(caption, typed);
        default: break;
        }
    // Types without wording of their own, and an Alpha text refused for something other than its
    // length, get the data layer's text behind the caption.
    return caption + QStringLiteral(": ") + e.text();
}

// Looks up the field itself and not its stored field, unlike fieldDefOf: a lookup shows text, and
// a numeric key must not align it to the right.
bool numericField(DataSource* src, const QString& field)
{
    if (!src || !src->dataSet()) return false;
    const int i = src->dataSet()->fieldIndex(field);
    return i >= 0 && isNumeric(src->dataSet()->fieldDefs()[size_t(i)].type);
}

QString onlyDigits(const QString& t)
{
    QString r;
    for (QChar c : t)
        if (c.isDigit()) r += c;
    return r;
}

// A 0 in a mask stands for one digit and other characters are separators: "000.000.000-00" has 11
// digits.
int maskDigits(const QString& m) { return int(m.count(QLatin1Char('0'))); }

} // namespace

// Moving the focus to `w` still commits the edit being left, but a refusal is not announced then.
void setSkipsFieldChecks(QWidget* w) { w->setProperty(kSkipsChecks, true); }

namespace {
// Selects the whole text on the click that enters the edit, and lets later clicks place the
// cursor. It is a child of the edit and is destroyed with it.
class MaskClick : public QObject {
public:
    explicit MaskClick(QLineEdit* e) : QObject(e) { e->installEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* ev) override
    {
        auto* e = static_cast<QLineEdit*>(o);
        // Entered by the keyboard, a later click places the cursor; entered by a click (or
        // not yet entered) the click selects the date.
        if (ev->type() == QEvent::FocusIn) {
            // The focus arrives before the button is released, so the release below already knows
            // whether this click brought it.
            m_entering = static_cast<QFocusEvent*>(ev)->reason() == Qt::MouseFocusReason;
        } else if (ev->type() == QEvent::FocusOut) {
            m_entering = true;
        } else if (ev->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(ev)->button() == Qt::LeftButton) {
            // The press that placed the cursor has been handled by now.
            const QString t = e->text();
            // An edit holding only mask separators counts as empty; the cursor then goes to the
            // start, so typing fills the mask from its first place.
            const bool empty = std::none_of(t.begin(), t.end(), [](QChar c) { return c.isLetterOrNumber(); });
            if (empty) e->setCursorPosition(0);
            else if (m_entering && !e->hasSelectedText()) e->selectAll();
            m_entering = false;
        }
        // The event is only watched; the edit still has to handle it.
        return false;
    }

private:
    bool m_entering = true;
};
} // namespace

void setMaskClickRule(QLineEdit* e) { new MaskClick(e); }

// Turns the Brazilian form into one with a decimal point: "1.234,56" becomes "1234.56" and "1.500"
// becomes "1500". Points must separate groups of three digits, so "12.34" gives nullopt instead of
// being read as 1234.
std::optional<QString> typedNumberText(const QString& typed)
{
    static const QRegularExpression form(QStringLiteral("^[+-]?([0-9]+|[0-9]{1,3}(\\.[0-9]{3})+)(,[0-9]+)?$"));
    QString t = typed.trimmed();
    if (!form.match(t).hasMatch()) return std::nullopt;
    t.remove(u'.');
    t.replace(u',', u'.');
    return t;
}

// Falls back from the control's own caption to the source's label and then to the field name, so a
// message has a name to show.
QString BoundControl::caption() const
{
    if (!m_caption.trimmed().isEmpty()) return m_caption.trimmed();
    const QString l = m_src ? m_src->label(m_field) : QString();
    return l.isEmpty() ? m_field : l;
}

// Turns a data layer error into a FieldRefusal that names this control. A FieldRefusal is caught
// first and passed on unchanged, since its text is already worded for the user.
void BoundControl::commit()
{
    try {
        writeToField();
    } catch (const FieldRefusal&) {
        throw;
    } catch (const DbError& e) {
        // The typed text is known only for line edits; for other controls the refusal is built
        // with an empty one.
        auto* line = dynamic_cast<QLineEdit*>(this);
        throw FieldRefusal(this, refusalText(fieldDefOf(m_src, m_field), caption(), line ? line->text() : QString(), e));
    }
}

void BoundControl::commitOnLeave(QFocusEvent* e)
{
    // Leaving for another window (a message box among them) or a popup is no leaving.
    if (e->reason() == Qt::ActiveWindowFocusReason || e->reason() == Qt::PopupFocusReason) return;
    // Qt has already set the new focus widget when the focus-out event arrives, so this is where
    // the user is going; it may be null.
    const QWidget* next = QApplication::focusWidget();
    const bool check = !(next && next->property(kSkipsChecks).toBool());
    try {
        commit();
    } catch (const FieldRefusal& r) {
        // The text stays pending; the save refuses it again.
        if (check && m_src) emit m_src->refused(this, r.text());
    }
}

DbEdit::DbEdit(QWidget* parent) : QLineEdit(parent)
{
    // textEdited fires for the user's changes and not for setText. Loading a field therefore does
    // not mark the edit as changed, and the setText below does not call this again.
    connect(this, &QLineEdit::textEdited, this, [this](const QString& t) {
        m_dirty = true;
        if (m_upper && t != t.toUpper()) {
            // setText moves the cursor to the end; without restoring it, a letter typed in the
            // middle would send the next one to the end.
            const int pos = cursorPosition();
            setText(t.toUpper());
            setCursorPosition(pos);
        }
    });
}

// Lets code enter a text as if the user had typed it. setText raises no textEdited, so the pending
// mark is set by hand before the commit.
void DbEdit::setTextAsTyped(const QString& t)
{
    setText(m_upper ? t.toUpper() : t);
    m_dirty = true;
    try {
        commit();
    } catch (const FieldRefusal&) {
        // Pending until the save reports it.
    }
}

void DbEdit::setDigitMasks(const QStringList& masks)
{
    m_masks = masks;
    readFromField();
}

void DbEdit::readFromField()
{
    // Too long a text is refused with a message, never cut while typing.
    setMaxLength(32767);
    const bool numeric = numericField(m_src, m_field);
    // A masked number is a code and not an amount, so it aligns like text.
    setAlignment(numeric && m_masks.isEmpty() ? Qt::AlignRight : Qt::AlignLeft);
    QString t = m_src ? m_src->fieldText(m_field) : QString();
    // Masks apply only to a text made wholly of digits; one stored with its separators is shown as
    // it is.
    if (!m_masks.isEmpty() && !t.isEmpty() && onlyDigits(t) == t) {
        int most = 0;
        for (const QString& m : m_masks) most = std::max(most, maskDigits(m));
        // A number loses its leading zeros ("012.345.678-90" is stored 12345678090).
        if (numeric && t.size() < most) t = QString(most - t.size(), u'0') + t;
        for (const QString& m : m_masks) {
            // The first mask with exactly as many digits is used: "12345678901" under
            // "000.000.000-00" shows as "123.456.789-01". If none fits, the digits stay plain.
            if (maskDigits(m) != t.size()) continue;
            QString shown;
            int k = 0;
            for (QChar c : m) shown += c == u'0' ? t[k++] : c;
            t = shown;
            break;
        }
    }
    setText(t);
    // Whatever was pending is gone now. This runs on recordMoved too, so updateRecord has to come
    // before the record moves if typed text is to be kept.
    m_dirty = false;
}

// Turns the typed text into what the field receives: first the Brazilian number form, then the
// sign check, then the masks. Each stage throws a FieldRefusal, and the field is not touched here.
QString DbEdit::fieldTextOf(const QString& typed)
{
    const QString campo = quoted(caption());
    QString text = typed;
    // What a person types into a number field reads the Brazilian way.
    const FieldDef* d = fieldDefOf(m_src, m_field);
    // Only unmasked Number fields are read this way. Whole-number fields pass as typed and leave
    // the refusal to the data layer.
    if (m_masks.isEmpty() && d && d->type == FieldType::Number && !typed.trimmed().isEmpty()) {
        const std::optional<QString> n = typedNumberText(typed);
        if (!n) throw FieldRefusal(this, numberRefusalText(caption(), typed));
        text = *n;
    }
    if (m_nonNegative) {
        QString n = text.trimmed();
        // A comma is still here only when the step above did not convert the text; "-1.234,5" is
        // then compared as -1234.5. A text that is no number passes this check.
        if (n.contains(u',')) { n.remove(u'.'); n.replace(u',', u'.'); }
        bool ok = false;
        if (n.toDouble(&ok) < 0 && ok)
            throw FieldRefusal(this, QString::fromUtf8("O campo %1 não aceita número negativo.").arg(campo));
    }
    if (m_masks.isEmpty()) return text;
    // The space is accepted along with the masks' own separators, which are gathered from all
    // masks, not just the first.
    QString separators = QStringLiteral(" ");
    int most = 0;
    for (const QString& m : m_masks) {
        most = std::max(most, maskDigits(m));
        for (QChar c : m)
            if (c != u'0' && !separators.contains(c)) separators += c;
    }
    QString digits;
    for (QChar c : typed) {
        if (separators.contains(c)) continue;
        if (!c.isDigit())
            throw FieldRefusal(this, QString::fromUtf8("O campo %1 aceita só números, com ou sem os separadores de %2.")
                                         .arg(campo, quoted(m_masks.front())));
        digits += c;
    }
    // The limit is the longest mask. Fewer digits are accepted when typed without separators, so
    // "123" passes under an 11-digit mask.
    if (digits.size() > most)
        throw FieldRefusal(this, QString::fromUtf8("O campo %1 aceita no máximo %2 dígitos: %3 tem %4.")
                                     .arg(campo).arg(most).arg(quoted(typed.trimmed())).arg(digits.size()));
    // Separators only where a mask has them ("1.5" is no CPF 15): with any of them, the text
    // is one of the masks' whole forms.
    const QString t = typed.trimmed();
    // Compares position by position: a digit where the mask has 0, the same character elsewhere.
    const auto inPlace = [&](const QString& m) {
        if (m.size() != t.size()) return false;
        for (qsizetype i = 0; i < m.size(); ++i)
            if (m[i] == u'0' ? !t[i].isDigit() : t[i] != m[i]) return false;
        return true;
    };
    // A difference in length means separators were typed inside the text. "123456789-01" has the
    // 11 digits but not the form of "000.000.000-00", so it is refused, while "12345678901"
    // passes.
    if (digits.size() != t.size() && std::none_of(m_masks.begin(), m_masks.end(), inPlace))
        throw FieldRefusal(this, QString::fromUtf8("O campo %1 aceita só números, com ou sem os separadores de %2.")
                                     .arg(campo, quoted(m_masks.front())));
    return digits;
}

// Outside Edit and Insert the text is left pending without an error. A throw below also leaves
// m_dirty set, so the next commit tries again.
void DbEdit::writeToField()
{
    if (!m_dirty || !m_src || !m_src->editing()) return;
    if (m_typedForm) {
        // The rewritten form goes into the edit too, so the user sees the text that is checked and
        // stored.
        if (const QString forma = m_typedForm(text()); forma != text()) setText(forma);
    }
    // On success fieldChanged makes this edit read the field again, which replaces the typed text
    // with the field's display form.
    m_src->setFieldText(m_field, fieldTextOf(text()));
    m_dirty = false;
}

void DbEdit::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    commitOnLeave(e);
}

DbDateEdit::DbDateEdit(QWidget* parent) : QLineEdit(parent)
{
    setInputMask(QStringLiteral("99/99/9999; "));
    setMaskClickRule(this);
    connect(this, &QLineEdit::textEdited, this, [this] { m_dirty = true; });
    QAction* a = addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    a->setObjectName(QStringLiteral("BotaoCalendario"));
    connect(a, &QAction::triggered, this, &DbDateEdit::showCalendar);
}

// An incomplete or impossible date such as 31/02/2024 gives an invalid QDate.
QDate DbDateEdit::date() const
{
    return QDate::fromString(text(), QStringLiteral("dd/MM/yyyy"));
}

// Changes only the edit; the field gets the date at the next commit, which is why the text is
// marked as pending here. An invalid date empties the edit.
void DbDateEdit::setDate(const QDate& d)
{
    setText(d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString());
    m_dirty = true;
}

void DbDateEdit::readFromField()
{
    setText(m_src ? m_src->fieldText(m_field) : QString());
    m_dirty = false;
}

void DbDateEdit::writeToField()
{
    if (!m_dirty || !m_src || !m_src->editing()) return;
    // The mask leaves only its separators in an empty edit.
    QString t = text();
    if (QString(t).remove(u'/').trimmed().isEmpty()) t.clear();
    // A partly filled date is not checked here but handed to the field as it stands.
    m_src->setFieldText(m_field, t);
    m_dirty = false;
}

void DbDateEdit::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Down && (e->modifiers() & Qt::AltModifier)) {
        showCalendar();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

void DbDateEdit::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    // The calendar takes the focus while it is open; the edit keeps its text pending.
    if (m_calendar && m_calendar->isVisible()) return;
    commitOnLeave(e);
}

// The calendar is created at the first use and kept. A chosen day goes into the edit as pending
// text and the focus returns there, so the field is written when the focus later leaves the edit.
void DbDateEdit::showCalendar()
{
    if (!m_calendar) {
        m_calendar = new QCalendarWidget(this);
        m_calendar->setObjectName(QStringLiteral("Calendario"));
        m_calendar->setWindowFlags(Qt::Popup);
        m_calendar->setGridVisible(true);
        m_calendar->setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
        m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        // activated covers Enter and the double click, clicked the single one; either way of
        // choosing closes the calendar.
        connect(m_calendar, &QCalendarWidget::activated, this, [this](const QDate& d) {
            setDate(d);
            m_calendar->hide();
            setFocus();
        });
        connect(m_calendar, &QCalendarWidget::clicked, this, [this](const QDate& d) {
            setDate(d);
            m_calendar->hide();
            setFocus();
        });
    }
    const QDate d = date();
    // An empty or invalid text opens the calendar at the current day.
    m_calendar->setSelectedDate(d.isValid() ? d : today());
    m_calendar->move(mapToGlobal(QPoint(0, height())));
    m_calendar->show();
    m_calendar->setFocus();
}

DbFixedCombo::DbFixedCombo(QWidget* parent) : QComboBox(parent)
{
    setEditable(false);
    // activated fires only for the user's choice, so setCurrentIndex in readFromField writes
    // nothing back. The value is stored at once; if that fails, the combo returns to the field's
    // value.
    connect(this, &QComboBox::activated, this, [this](int i) {
        if (!m_src || i < 0 || i >= int(m_entries.size())) return;
        try {
            m_src->setFieldValue(m_field, m_entries[size_t(i)].value);
        } catch (const DbError& e) {
            showError(e.text());
            readFromField();
        }
    });
}

// Items and m_entries keep the same order, because the chosen index is used directly to find the
// value.
void DbFixedCombo::setEntries(const std::vector<FixedEntry>& entries)
{
    m_entries = entries;
    clear();
    for (const FixedEntry& e : entries) addItem(e.text, e.value);
    readFromField();
}

int DbFixedCombo::indexOfValue(const QVariant& stored) const
{
    const DataSet* ds = m_src ? m_src->dataSet() : nullptr;
    const int fi = ds ? ds->fieldIndex(m_field) : -1;
    const bool number = fi >= 0 && isNumeric(ds->fieldDefs()[size_t(fi)].type);
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const QVariant& v = m_entries[i].value;
        // A null matches only a null entry. Without this test, a null number would convert to 0
        // and select the entry for 0.
        if (stored.isNull() || v.isNull()) {
            if (stored.isNull() && v.isNull()) return int(i);
            continue;
        }
        // Numbers are compared as doubles, so an integer 1 matches a stored 1.0; other values must
        // have equal text, case included.
        if (number ? v.toDouble() == stored.toDouble() : v.toString() == stored.toString()) return int(i);
    }
    return -1;
}

void DbFixedCombo::readFromField()
{
    setCurrentIndex(m_src ? indexOfValue(m_src->fieldValue(m_field)) : -1);
}

DbLookupCombo::DbLookupCombo(QWidget* parent) : QComboBox(parent)
{
    setEditable(false);
    connect(this, &QComboBox::activated, this, [this](int i) {
        if (!m_src || i < 0 || i >= m_keys.size()) return;
        try {
            // Writes the key of the chosen row and not the text shown, and writes it to the key
            // field.
            m_src->setFieldText(m_src->storedField(m_field), m_keys[i]);
        } catch (const DbError& e) {
            showError(e.text());
            readFromField();
        }
    });
}

// Has to run again whenever the lookup data set opens or changes. With no usable lookup the list
// stays empty.
void DbLookupCombo::refreshList()
{
    clear();
    m_keys.clear();
    DataSet* l = nullptr;
    QString keyField, listField;
    if (m_src)
        if (const BoundField* f = m_src->boundField(m_field); f && f->isLookup()) {
            l = f->lookupDataSet;
            keyField = f->lookupKeyField;
            listField = f->lookupResultField;
        }
    if (!l || !l->active()) return;
    const int ik = l->fieldIndex(keyField), il = l->fieldIndex(listField);
    if (ik < 0 || il < 0) return;
    for (const Row& r : l->snapshot()) {
        // Key and item are added together, so that item i belongs to m_keys[i] both when reading
        // and when writing.
        m_keys << formatFieldValue(l->fieldDefs()[size_t(ik)], r.v[size_t(ik)]);
        addItem(formatFieldValue(l->fieldDefs()[size_t(il)], r.v[size_t(il)]));
    }
    readFromField();
}

void DbLookupCombo::readFromField()
{
    const QString key = m_src ? m_src->fieldText(m_src->storedField(m_field)) : QString();
    // An empty key or one missing from the list leaves nothing selected.
    setCurrentIndex(key.isEmpty() ? -1 : int(m_keys.indexOf(key)));
}

// ---------------------------------------------------------------- find edit

DbFindEdit::DbFindEdit(QWidget* parent) : QLineEdit(parent)
{
    // textChanged also covers texts set by code, so clearing the edit from code starts a search as
    // well.
    connect(this, &QLineEdit::textChanged, this, &DbFindEdit::searchChanged);
}

void DbFindEdit::setFieldName(const QString& f)
{
    m_field = f;
    emit searchChanged();
}

void DbFindEdit::setStyle(Style s)
{
    m_style = s;
    emit searchChanged();
}

// The typed text may stand anywhere in the cell and case is ignored: "ana" finds "Mariana". An
// empty text matches every cell.
bool DbFindEdit::matches(const QString& cell, const QString& typed)
{
    return typed.isEmpty() || withoutAccents(cell).contains(withoutAccents(typed), Qt::CaseInsensitive);
}

// ---------------------------------------------------------------- grid model

DataSourceModel::DataSourceModel(DataSource* src, QObject* parent) : QAbstractTableModel(parent), m_src(src) {}

void DataSourceModel::refresh()
{
    // Read first: a read that fails (a lost connection) leaves the rows the grid shows whole.
    std::vector<Line> rows;
    std::vector<BoundField> fields;
    DataSet* ds = m_src ? m_src->dataSet() : nullptr;
    if (ds && ds->active()) {
        fields = m_src->fields();
        const auto& defs = ds->fieldDefs();
        std::vector<int> idx;
        std::vector<FieldDef> shown;   // each column's definition, with its grid format
        for (const BoundField& f : fields) {
            // A lookup column reads its key's column and is translated below. A field missing from
            // the data set keeps its column, with empty cells.
            idx.push_back(ds->fieldIndex(f.isLookup() ? f.keyField : f.name));
            shown.push_back(idx.back() < 0 ? FieldDef() : defs[size_t(idx.back())]);
            if (!f.isLookup() && !f.gridFormat.isEmpty() && isNumeric(shown.back().type))
                shown.back().displayFormat = f.gridFormat;
        }
        for (Row& r : ds->snapshot()) {
            Line l;
            for (size_t c = 0; c < fields.size(); ++c) {
                const QString t = idx[c] < 0 ? QString() : formatFieldValue(shown[c], r.v[size_t(idx[c])]);
                l.texts << (fields[c].isLookup() ? m_src->lookupText(fields[c], t) : t);
            }
            // Moved only after the texts are built, since they are read from r.
            l.row = std::move(r);
            rows.push_back(std::move(l));
        }
    }
    beginResetModel();
    m_rows = std::move(rows);
    m_fields = std::move(fields);
    // m_shown holds positions in m_rows, so it must be rebuilt before the views read the new rows.
    applyFilter();
    endResetModel();
}

// Filters the rows already read and does not touch the data set; a later refresh keeps the same
// filter.
void DataSourceModel::setFilter(const QString& fieldName, const QString& text)
{
    beginResetModel();
    m_filterField = fieldName;
    m_filterText = text;
    applyFilter();
    endResetModel();
}

void DataSourceModel::applyFilter()
{
    m_shown.clear();
    // No filter text or an unknown field gives -1, which shows all rows.
    const int c = m_filterText.isEmpty() ? -1 : columnOf(m_filterField);
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (c < 0 || DbFindEdit::matches(m_rows[i].texts[c], m_filterText)) m_shown.push_back(int(i));
}

// Searches the filtered rows in the order shown and returns a grid row, or -1. An empty text finds
// the first row.
int DataSourceModel::findRow(const QString& fieldName, const QString& text) const
{
    const int c = columnOf(fieldName);
    if (c < 0) return -1;
    for (size_t r = 0; r < m_shown.size(); ++r)
        if (DbFindEdit::matches(m_rows[size_t(m_shown[r])].texts[c], text)) return int(r);
    return -1;
}

// Tells whether the cursor stands on the row. A Table without a named index is compared by its
// index fields, anything else by all its fields, so rows equal in every field cannot be told
// apart.
bool DataSourceModel::sameRecord(const Row& r) const
{
    DataSet* ds = m_src ? m_src->dataSet() : nullptr;
    if (!ds || !ds->active() || ds->isEmpty()) return false;
    auto* t = dynamic_cast<Table*>(ds);
    QStringList key = (t && t->indexName().isEmpty()) ? t->indexFieldNames() : QStringList();
    if (key.isEmpty())
        for (const FieldDef& d : ds->fieldDefs()) key << d.name;
    for (const QString& k : key) {
        const int i = ds->fieldIndex(k);
        if (i < 0 || ds->field(i).value() != r.v[size_t(i)]) return false;
    }
    return true;
}

// Gives -1 also when the current record is hidden by the filter.
int DataSourceModel::rowOfCurrent() const
{
    for (size_t r = 0; r < m_shown.size(); ++r)
        if (sameRecord(m_rows[size_t(m_shown[r])].row)) return int(r);
    return -1;
}

// Takes a grid row, not a position in m_rows. It returns false when the row is out of range or its
// record is no longer found.
bool DataSourceModel::moveCursorTo(int r)
{
    DataSet* ds = m_src ? m_src->dataSet() : nullptr;
    if (!ds || !ds->active() || r < 0 || r >= int(m_shown.size())) return false;
    const Row& row = m_rows[size_t(m_shown[size_t(r)])].row;
    // Already there: no signal is sent, so the controls do not read again and pending text
    // survives.
    if (sameRecord(row)) return true;
    auto* t = dynamic_cast<Table*>(ds);
    const QStringList key = (t && t->indexName().isEmpty()) ? t->indexFieldNames() : QStringList();
    bool found = false;
    if (!key.isEmpty()) {
        FieldValues kv;
        for (const QString& k : key) kv.emplace_back(k, row.v[size_t(ds->fieldIndex(k))]);
        found = t->findKey(kv);
    } else {
        // Without key fields the data set is walked from its first record until the row matches,
        // which takes longer the further down the row is.
        for (ds->first(); !ds->eof(); ds->next())
            if (sameRecord(row)) { found = true; break; }
    }
    // Sent even when nothing was found, because the search may have moved the cursor and the
    // controls must show where it stands.
    m_src->recordChanged();
    return found;
}

int DataSourceModel::rowCount(const QModelIndex& p) const { return p.isValid() ? 0 : int(m_shown.size()); }
int DataSourceModel::columnCount(const QModelIndex& p) const { return p.isValid() ? 0 : int(m_fields.size()); }

QVariant DataSourceModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_shown.size()) || index.column() >= int(m_fields.size())) return {};
    if (role == Qt::DisplayRole) return m_rows[size_t(m_shown[size_t(index.row())])].texts[index.column()];
    if (role == Qt::TextAlignmentRole && m_src && m_src->dataSet()) {
        const BoundField& f = m_fields[size_t(index.column())];
        // A lookup column shows text, so it aligns left even when its key is a number.
        const int i = f.isLookup() ? -1 : m_src->dataSet()->fieldIndex(f.name);
        const bool numeric = i >= 0 && isNumeric(m_src->dataSet()->fieldDefs()[size_t(i)].type);
        return QVariant::fromValue(Qt::Alignment((numeric ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
    }
    return {};
}

QVariant DataSourceModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o == Qt::Vertical) return role == Qt::DisplayRole ? QVariant() : QVariant();
    if (section < 0 || section >= int(m_fields.size())) return {};
    // The name behind the caption, for code that must identify a column whatever its heading says.
    if (role == FieldNameRole) return m_fields[size_t(section)].name;
    if (role == Qt::DisplayRole) return m_src ? m_src->label(m_fields[size_t(section)].name) : QVariant();
    return {};
}

int DataSourceModel::columnOf(const QString& fieldName) const
{
    if (fieldName.isEmpty()) return -1;
    for (size_t i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].name.compare(fieldName, Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}

// ---------------------------------------------------------------- column chooser

ColumnChooser::ColumnChooser(DataGrid* grid, QWidget* parent) : QDialog(parent), m_grid(grid)
{
    setObjectName(QStringLiteral("SelColunas"));
    setWindowTitle(QStringLiteral("Sel. Colunas"));
    auto* l = new QVBoxLayout(this);
    m_list = new QListWidget(this);
    l->addWidget(m_list);
    QHeaderView* h = grid->horizontalHeader();
    for (int v = 0; v < h->count(); ++v) {
        // The list follows the order on screen, but each item keeps the logical index, which
        // confirm needs. If column 2 was dragged to the front, the first item carries 2.
        const int logical = h->logicalIndex(v);
        auto* it = new QListWidgetItem(grid->model()->headerData(logical, Qt::Horizontal).toString(), m_list);
        it->setData(Qt::UserRole, logical);
        it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
        it->setCheckState(grid->isColumnHidden(logical) ? Qt::Unchecked : Qt::Checked);
    }
    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("BotaoOk"));
    l->addWidget(ok, 0, Qt::AlignRight);
    connect(ok, &QPushButton::clicked, this, &ColumnChooser::confirm);
}

void ColumnChooser::confirm()
{
    bool any = false;
    // Checked before any column changes, so after the warning the dialog stays open and the grid
    // is as it was.
    for (int i = 0; i < m_list->count(); ++i) any = any || m_list->item(i)->checkState() == Qt::Checked;
    if (!any) {
        showWarning(QStringLiteral("Sel. ao menos uma coluna"));
        return;
    }
    for (int i = 0; i < m_list->count(); ++i) {
        const int logical = m_list->item(i)->data(Qt::UserRole).toInt();
        const bool on = m_list->item(i)->checkState() == Qt::Checked;
        m_grid->setColumnHidden(logical, !on);
        // Read after the column is shown, since a hidden one reports width 0. A column that still
        // has no width would stay invisible although checked.
        if (on && m_grid->columnWidth(logical) <= 0) m_grid->setColumnWidth(logical, 64);
    }
    accept();
}

namespace {
// Keeps the arrow over the corner of the grid's headers.
class CornerArrow : public QObject {
public:
    CornerArrow(DataGrid* grid, QToolButton* b) : QObject(b), m_grid(grid), m_b(b) { grid->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override
    {
        // These events cover the changes of the grid's size, visibility and layout after which the
        // corner may have moved.
        if (e->type() == QEvent::Resize || e->type() == QEvent::Show || e->type() == QEvent::LayoutRequest) place();
        return false;
    }
    void place()
    {
        const int f = m_grid->frameWidth();
        // Starts inside the frame and is as wide as the row header, but at least 16 pixels, so the
        // arrow can be clicked even without a row header.
        m_b->setGeometry(f, f, std::max(16, m_grid->verticalHeader()->isVisible() ? m_grid->verticalHeader()->width() : 16),
                         m_grid->horizontalHeader()->height());
        m_b->raise();
    }
private:
    DataGrid* m_grid;
    QToolButton* m_b;
};
} // namespace

void addColumnChooserArrow(DataGrid* grid)
{
    auto* b = new QToolButton(grid);
    b->setObjectName(QStringLiteral("BotaoSelColunas"));
    b->setArrowType(Qt::DownArrow);
    b->setAutoRaise(true);
    // Clicking the arrow leaves the focus where it is, so an edit being typed in is not committed
    // by it.
    b->setFocusPolicy(Qt::NoFocus);
    auto* keeper = new CornerArrow(grid, b);
    // Places the arrow now; later placements come from the grid's events.
    keeper->place();
    QObject::connect(b, &QToolButton::clicked, grid, [grid] {
        ColumnChooser dlg(grid, grid->window());
        dlg.exec();
    });
}

} // namespace plat
