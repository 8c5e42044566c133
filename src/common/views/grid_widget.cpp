/*
 * Shows a grid as a table with a search box and a row of filter boxes above it and summary labels
 * below, both rows kept in line with the columns. The fixed parts are built once; setGrid attaches
 * a model and builds whatever depends on the columns, and reload repeats that part for a changed
 * grid. Typed text, sorting and ticks go to the model, whose viewChanged then refreshes the
 * footer, while the table's current row is passed on to the dataset. The grid is referenced, not
 * owned, so it must stay alive until it is replaced or detached with a null setGrid.
 */
#include "grid_widget.h"

#include "grid_printer.h"
#include "grid_table_model.h"

#include "common/forms/localizador_grade.h"

#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include <memory>

namespace zepra::views {

// Children laid out under (or over) the table's columns, following resizes and scrolling.
class ColumnAlignedBar : public QWidget {
public:
    ColumnAlignedBar(QTableView* table, QWidget* parent) : QWidget(parent), table_(table) {
        QHeaderView* h = table->horizontalHeader();
        connect(h, &QHeaderView::sectionResized, this, [this] { relayout(); });
        connect(h, &QHeaderView::sectionMoved, this, [this] { relayout(); });
        connect(h, &QHeaderView::geometriesChanged, this, [this] { relayout(); });
        // Scrolling shifts the columns without resizing or reordering them, so the scroll bar has
        // to be watched as well as the header.
        connect(table->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { relayout(); });
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    // Takes ownership of the widgets; cell i belongs to logical section i. Old cells go by
    // deleteLater, so one whose signal is still being handled stays valid until control returns to
    // the event loop. Callers must drop their own pointers to the old cells.
    void setCells(std::vector<QWidget*> cells) {
        for (QWidget* w : cells_) w->deleteLater();
        cells_ = std::move(cells);
        for (QWidget* w : cells_) {
            w->setParent(this);
            // setParent hides a widget, so it must be shown again; relayout then hides those whose
            // column is out of view.
            w->show();
        }
        updateGeometry();
        relayout();
    }
    const std::vector<QWidget*>& cells() const { return cells_; }

    QSize sizeHint() const override {
        int h = 0;
        for (const QWidget* w : cells_) h = std::max(h, w->sizeHint().height());
        return {100, h};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

    void relayout() {
        const QHeaderView* h = table_->horizontalHeader();
        const QWidget* top = window();
        // Both origins are mapped to the shared window; their difference is the viewport's left
        // edge in the bar's own coordinates.
        const int offset = table_->viewport()->mapTo(top, QPoint(0, 0)).x() - mapTo(top, QPoint(0, 0)).x();
        const int clipRight = offset + table_->viewport()->width();
        for (size_t i = 0; i < cells_.size(); ++i) {
            const int section = static_cast<int>(i);
            // With the model detached the header has no sections, and leftover cells are hidden
            // here instead of asking for a section that does not exist.
            if (section >= h->count()) {
                cells_[i]->hide();
                continue;
            }
            // Example with offset 0 and a viewport 300 wide: a 100 wide column at 250 gets a 50
            // wide cell, one at -30 keeps its full width and is cut by the bar's left edge, and
            // one at 310 is hidden.
            const int x = offset + h->sectionViewportPosition(section);
            const int w = h->sectionSize(section);
            cells_[i]->setGeometry(x, 0, std::max(0, std::min(w, clipRight - x)), height());
            cells_[i]->setVisible(x < clipRight && x + w > offset);
        }
    }

protected:
    void resizeEvent(QResizeEvent*) override { relayout(); }
    void showEvent(QShowEvent*) override { relayout(); }

private:
    QTableView* table_;
    std::vector<QWidget*> cells_;
};

namespace {

// The tick column: a check box centred in the cell; a click anywhere in the cell or the
// space bar toggles it.
class CheckBoxDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const bool ticked = opt.checkState == Qt::Checked;
        // Without indicator and text the style paints just the cell's background and selection,
        // leaving the box to be drawn separately in the centre.
        opt.features &= ~QStyleOptionViewItem::HasCheckIndicator;
        opt.text.clear();
        const QWidget* w = option.widget;
        QStyle* style = w ? w->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, w);
        QStyleOptionButton box;
        box.state = QStyle::State_Enabled | (ticked ? QStyle::State_On : QStyle::State_Off);
        const QRect r = style->subElementRect(QStyle::SE_CheckBoxIndicator, &box, w);
        // Only the size of r matters: a 16 by 16 box in a cell centred on (50, 10) starts at (42,
        // 2).
        box.rect = QRect(option.rect.center() - QPoint(r.width() / 2, r.height() / 2), r.size());
        style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, w);
    }

    // The view offers events here even though edit triggers are off. Returning false for a mouse
    // press leaves the view to select the row as usual.
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override {
        if (!(index.flags() & Qt::ItemIsUserCheckable)) return false;
        if (event->type() == QEvent::MouseButtonRelease) {
            auto* me = static_cast<QMouseEvent*>(event);
            if (me->button() != Qt::LeftButton || !option.rect.contains(me->position().toPoint())) return false;
        } else if (event->type() == QEvent::MouseButtonDblClick) {
            return true;  // the release already toggled
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key != Qt::Key_Space && key != Qt::Key_Select) return false;
        } else {
            return false;
        }
        // The new state is the opposite of what the model holds now, and a refusal by setData
        // comes back as an unhandled event.
        const bool ticked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        return model->setData(index, ticked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    }
};

QString rgb(const grid::Color& c) { return QStringLiteral("rgb(%1,%2,%3)").arg(c.r).arg(c.g).arg(c.b); }

} // namespace

GridWidget::GridWidget(QWidget* parent) : QWidget(parent) { buildUi(); }

GridWidget::GridWidget(grid::Grid& grid, QWidget* parent) : QWidget(parent) {
    buildUi();
    setGrid(&grid);
}

GridWidget::~GridWidget() = default;

void GridWidget::buildUi() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    table_ = new QTableView(this);
    searchEdit_ = new QLineEdit(this);
    searchEdit_->setObjectName(QStringLiteral("gridPesquisa"));
    searchEdit_->setClearButtonEnabled(true);
    searchEdit_->setPlaceholderText(QStringLiteral("Pesquisar em todas as colunas"));
    searchEdit_->setToolTip(QStringLiteral("Mostra as linhas em que alguma coluna visível contém o texto "
                                           "(sem diferença de maiúsculas nem de acentos)"));
    connect(searchEdit_, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (model_) model_->setSearchText(text);
    });
    filterBar_ = new ColumnAlignedBar(table_, this);
    footerBar_ = new ColumnAlignedBar(table_, this);
    layout->addWidget(searchEdit_);
    layout->addWidget(filterBar_);
    layout->addWidget(table_, 1);
    layout->addWidget(footerBar_);

    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setWordWrap(false);
    table_->setTextElideMode(Qt::ElideRight);
    table_->verticalHeader()->hide();
    table_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    QHeaderView* header = table_->horizontalHeader();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    // A further click can thus clear the indicator, which reaches GridTableModel::sort as column
    // -1 and removes the sort.
    header->setSortIndicatorClearable(true);
    header->setSortIndicator(-1, Qt::AscendingOrder);
    header->setHighlightSections(false);
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header, &QHeaderView::customContextMenuRequested, this, [this](const QPoint& pos) {
        const int section = table_->horizontalHeader()->logicalIndexAt(pos);
        if (section < 0 || !model_) return;
        // columnMenu hands the menu over to its caller. exec blocks until the menu closes, so the
        // menu is deleted only after the chosen action has run.
        std::unique_ptr<QMenu> menu(columnMenu(section));
        menu->exec(table_->horizontalHeader()->mapToGlobal(pos));
    });
    checkDelegate_ = new CheckBoxDelegate(table_);
    // Key presses arrive at the table but size changes of the visible area arrive at its viewport,
    // so eventFilter needs both.
    table_->viewport()->installEventFilter(this);
    table_->installEventFilter(this);
    filterBar_->setObjectName(QStringLiteral("gridFilterRow"));
    footerBar_->setObjectName(QStringLiteral("gridFooter"));
    footerBar_->setAutoFillBackground(true);
    footerBar_->hide();
    applyStyle();
}

void GridWidget::applyStyle() {
    // buildUi calls this before a grid is set, and a default GridStyle serves until then.
    const grid::GridStyle style = grid_ ? grid_->definition().style() : grid::GridStyle{};
    QPalette pal = table_->palette();
    // The two groups differ only in the selection colours, so the selected row changes colour when
    // the window is not the active one.
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        const bool active = group == QPalette::Active;
        pal.setColor(group, QPalette::Highlight, toQColor(active ? style.selection : style.inactiveSelection));
        pal.setColor(group, QPalette::HighlightedText,
                     toQColor(active ? style.selectionText : style.inactiveSelectionText));
        pal.setColor(group, QPalette::Base, toQColor(style.content));
        pal.setColor(group, QPalette::Text, toQColor(style.contentText));
    }
    table_->setPalette(pal);
    table_->horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section { background-color: %1; color: %2; padding: 2px 4px;"
                       " border: none; border-right: 1px solid rgb(160,160,160);"
                       " border-bottom: 1px solid rgb(160,160,160); }")
            .arg(rgb(style.header), rgb(style.headerText)));
    QPalette footer = footerBar_->palette();
    // The Window colour shows because buildUi turned on autoFillBackground for the bar.
    footer.setColor(QPalette::Window, toQColor(style.footer));
    footerBar_->setPalette(footer);
}

void GridWidget::setGrid(grid::Grid* grid) {
    if (model_) {
        // The view lets go of the model before its deletion is scheduled; deleteLater also covers
        // a call that comes from one of the model's own signals.
        table_->setModel(nullptr);
        model_->deleteLater();
        model_ = nullptr;
    }
    grid_ = grid;
    if (!grid_) {
        filterBar_->setCells({});
        footerBar_->setCells({});
        // setCells has just scheduled these edits and labels for deletion, so the pointers to them
        // must go too.
        filterEdits_.clear();
        footerLabels_.clear();
        return;
    }
    model_ = new GridTableModel(*grid_, this);
    // setModel installs a new selection model and does not delete the previous one, which has to
    // be fetched before it is replaced.
    QItemSelectionModel* oldSelection = table_->selectionModel();
    table_->setModel(model_);
    if (oldSelection) oldSelection->deleteLater();
    // Must come before setSortingEnabled, which sorts at once by the indicator: a stale one would
    // overwrite the grid's own sort. A sort on a hidden field gives section -1, and
    // GridTableModel::sort then leaves it in place.
    syncSortIndicator();
    table_->setSortingEnabled(true);  // sorts by the indicator, which mirrors the grid's sort
    connect(model_, &GridTableModel::viewChanged, this, [this] {
        refreshFooter();
        emit viewChanged();
    });
    connect(model_, &GridTableModel::tickToggled, this, &GridWidget::tickToggled);
    // The selection model is new after each setModel, so this connection has to be made again
    // here.
    connect(table_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { syncCurrentRow(); });
    applyStyle();
    // Order matters: the cells must exist before applyColumnWidths lines them up, and the labels
    // before refreshFooter fills them.
    rebuildBars();
    applyColumnWidths();
    refreshFooter();
}

void GridWidget::reload() {
    if (!model_) return;
    // This emits viewChanged, so refreshFooter already runs once with the new columns and the old
    // labels; the call at the end fills the new labels.
    model_->reload();
    syncSortIndicator();
    applyStyle();
    rebuildBars();
    applyColumnWidths();
    refreshFooter();
}

void GridWidget::syncSortIndicator() {
    int section = -1;
    Qt::SortOrder order = Qt::AscendingOrder;
    if (const auto sort = grid_->sortOrder()) {
        section = model_->columnOf(sort->first);
        order = sort->second ? Qt::AscendingOrder : Qt::DescendingOrder;
    }
    // With sorting enabled, a changed indicator makes the table sort again, by the field and
    // direction the grid already has.
    table_->horizontalHeader()->setSortIndicator(section, order);
}

void GridWidget::rowsChanged() {
    if (model_) model_->rowsChanged();
}

void GridWidget::rebuildBars() {
    filterEdits_.clear();
    footerLabels_.clear();
    std::vector<QWidget*> filters, footers;
    const bool anySummary = !grid_->definition().summaries().empty();
    bool first = true;
    for (int c = 0; c < model_->columnCount(); ++c) {
        const grid::ColumnSpec& col = model_->columnAt(c);
        if (col.kind == grid::ColumnKind::CheckBox) {
            // An empty widget keeps the cell positions equal to the model columns.
            filters.push_back(new QWidget);
        } else {
            auto* edit = new QLineEdit;
            edit->setClearButtonEnabled(true);
            edit->setToolTip(QStringLiteral("Filtro: %1").arg(col.caption));
            // Set before the signal is connected, so restoring the grid's filter does not apply it
            // a second time.
            edit->setText(grid_->filterText(col.field));
            // the filter row's invitation, once, where the row starts
            if (first)
                edit->setPlaceholderText(forms::TextoGrade(QStringLiteral("scxGridFilterRowInfoText"),
                                                           QStringLiteral("Clique aqui para definir um filtro")));
            first = false;
            // Copied into the lambda, because the column spec may be replaced when the definition
            // changes while the edit still exists.
            const QString field = col.field;
            connect(edit, &QLineEdit::textChanged, this,
                    [this, field](const QString& text) { model_->setFilterText(field, text); });
            // The upper-case key lets filterEdit find the box whatever the case of the field name
            // it is given.
            filterEdits_[field.toUpper()] = edit;
            filters.push_back(edit);
        }
        auto* label = new QLabel;
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setMargin(2);
        label->setAlignment(model_->alignmentOf(c));
        // One label per model column, check boxes included, because refreshFooter addresses labels
        // by column number.
        footerLabels_.push_back(label);
        footers.push_back(label);
    }
    filterBar_->setCells(std::move(filters));
    footerBar_->setCells(std::move(footers));
    filterBar_->setVisible(filterRowVisible_);
    {
        // Unblocked, the box would send the grid the search text that was just read from it.
        const QSignalBlocker block(searchEdit_);
        searchEdit_->setText(grid_->searchText());
    }
    footerBar_->setVisible(anySummary);
}

void GridWidget::applyColumnWidths() {
    for (int c = 0; c < model_->columnCount(); ++c) {
        const grid::ColumnSpec& col = model_->columnAt(c);
        if (col.kind == grid::ColumnKind::CheckBox) {
            table_->setItemDelegateForColumn(c, checkDelegate_);
        } else {
            // The table keeps delegates by column number, so a column that now sits where the tick
            // column was would still be painted as a check box.
            table_->setItemDelegateForColumn(c, nullptr);
        }
        if (col.width > 0) table_->setColumnWidth(c, col.width);
        else table_->resizeColumnToContents(c);
    }
    // Recorded before fitColumns changes anything. Every later fit starts from these widths, so
    // rounding does not build up over repeated resizes.
    naturalWidths_.clear();
    for (int c = 0; c < model_->columnCount(); ++c)
        naturalWidths_.push_back(std::max(table_->columnWidth(c), 16));
    if (grid_->definition().autoWidth()) fitColumns();
    filterBar_->relayout();
    footerBar_->relayout();
}

void GridWidget::fitColumns() {
    const int n = model_ ? model_->columnCount() : 0;
    if (n == 0) return;
    // A viewport resize can arrive when the model has new columns but the natural widths are still
    // the old ones; applyColumnWidths fits again once they match.
    if (naturalWidths_.size() != static_cast<size_t>(n)) return;
    const std::vector<int>& base = naturalWidths_;
    double total = 0;
    for (int w : base) total += w;
    if (total <= 0) return;
    const int available = table_->viewport()->width();
    int used = 0;
    for (int c = 0; c < n; ++c) {
        // Example: widths 100, 50 and 50 in a viewport of 301 give 150 (from 150.5), 75 (from
        // 75.25) and the remaining 76. In a very narrow viewport the minimum of 16 wins, and the
        // columns together may exceed the viewport.
        const int w = c == n - 1 ? available - used
                                 : static_cast<int>(base[static_cast<size_t>(c)] * available / total);
        // the last column takes what rounding left over
        table_->setColumnWidth(c, std::max(w, 16));
        used += w;
    }
}

// Returns true only when the tick was written. With no tick field, a hidden tick column or no
// current row it returns false, and eventFilter lets the key go on to the table.
bool GridWidget::toggleFocusedTick() {
    if (!model_ || !grid_ || grid_->definition().tickField().isEmpty()) return false;
    const int column = model_->columnOf(grid_->definition().tickField());
    const QModelIndex current = table_->currentIndex();
    if (column < 0 || !current.isValid()) return false;
    const QModelIndex cell = model_->index(current.row(), column);
    const bool ticked = cell.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    return model_->setData(cell, ticked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

bool GridWidget::eventFilter(QObject* watched, QEvent* event) {
    // the tick follows the row, not the column the cursor happens to be on
    if (watched == table_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Space is handled before the table sees it, so a handled press does not also reach
        // CheckBoxDelegate, which would toggle the row back.
        if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier && toggleFocusedTick()) return true;
    }
    // the viewport's width is what the fitted columns share (it shrinks with a scroll bar)
    if (watched == table_->viewport() && event->type() == QEvent::Resize && grid_ &&
        grid_->definition().autoWidth())
        fitColumns();
    return QWidget::eventFilter(watched, event);
}

void GridWidget::refreshFooter() {
    if (!grid_ || !model_) return;
    // Bounded by the labels as well as the columns, since during a reload the model can have more
    // columns than there are labels.
    for (int c = 0; c < model_->columnCount() && static_cast<size_t>(c) < footerLabels_.size(); ++c) {
        footerLabels_[static_cast<size_t>(c)]->setText(footerText(model_->columnAt(c).field));
    }
}

QString GridWidget::footerText(const QString& field) const {
    if (!grid_) return {};
    QStringList parts;
    // A field may have several summaries; they are joined in definition order, and a field with
    // none gives an empty text.
    for (const auto& s : grid_->definition().summaries())
        if (s.field.compare(field, Qt::CaseInsensitive) == 0) parts << grid_->summaryText(s);
    return parts.join(u' ');
}

void GridWidget::setFilterRowVisible(bool visible) {
    // Remembered because rebuildBars sets the filter bar's visibility again from this flag.
    filterRowVisible_ = visible;
    filterBar_->setVisible(visible);
    searchEdit_->setVisible(visible);
}

bool GridWidget::isFilterRowVisible() const { return filterRowVisible_; }

QLineEdit* GridWidget::filterEdit(const QString& field) const {
    auto it = filterEdits_.find(field.toUpper());
    return it == filterEdits_.end() ? nullptr : it->second;
}

void GridWidget::setFilterText(const QString& field, const QString& text) {
    // setText signals only when the text differs, so setting the same text again does not
    // refilter. Fields without a box, such as hidden ones or the tick column, go straight to the
    // model.
    if (QLineEdit* e = filterEdit(field)) e->setText(text);  // its signal filters
    else if (model_) model_->setFilterText(field, text);
}

void GridWidget::setSearchText(const QString& text) {
    searchEdit_->setText(text);  // its signal filters
}

void GridWidget::clearFilter() {
    for (auto& [field, edit] : filterEdits_) {
        // Blocked so that emptying several boxes does not refilter once for each; the single model
        // call at the end refreshes the rows.
        const QSignalBlocker block(edit);
        edit->clear();
    }
    {
        const QSignalBlocker block(searchEdit_);
        searchEdit_->clear();
    }
    if (model_) model_->clearFilter();
}

void GridWidget::tickVisible(grid::TickMode mode) {
    if (model_) model_->tickVisible(mode);
}

// The result is a dataset row, not a table row, so it still names the same record after sorting or
// filtering; -1 means there is no current row.
long GridWidget::currentDatasetRow() const {
    if (!model_) return -1;
    const QModelIndex i = table_->currentIndex();
    if (!i.isValid() || i.row() >= model_->rowCount()) return -1;
    return static_cast<long>(model_->datasetRow(i.row()));
}

void GridWidget::syncCurrentRow() {
    const long row = currentDatasetRow();
    // The check covers a dataset reopened with fewer rows. When no row is current the dataset
    // keeps its position, but listeners still receive -1.
    if (row >= 0 && static_cast<size_t>(row) < grid_->dataset().rowCount()) grid_->dataset().setCurrentRow(row);
    emit currentRowChanged(row);
}

QMenu* GridWidget::columnMenu(int section) {
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("gridColumnMenu"));
    QHeaderView* header = table_->horizontalHeader();
    const bool sortable = model_ && section >= 0 && section < model_->columnCount() &&
                          model_->columnAt(section).kind != grid::ColumnKind::CheckBox;
    // Returns the action so that each entry can be enabled or disabled where it is added.
    auto add = [&](const char* key, const QString& fallback, auto action) {
        QAction* a = menu->addAction(forms::TextoGrade(QString::fromLatin1(key), fallback));
        a->setObjectName(QString::fromLatin1(key));
        connect(a, &QAction::triggered, this, action);
        return a;
    };
    // Sorting goes through the header's indicator rather than the model, so the arrow and the
    // grid's sort change together.
    add("cxSGridSortColumnAsc", QStringLiteral("Ordem Crescente"),
        [header, section] { header->setSortIndicator(section, Qt::AscendingOrder); })
        ->setEnabled(sortable);
    add("cxSGridSortColumnDesc", QStringLiteral("Ordem Decrescente"),
        [header, section] { header->setSortIndicator(section, Qt::DescendingOrder); })
        ->setEnabled(sortable);
    add("cxSGridClearSorting", QStringLiteral("Remover Ordenação"),
        [header] { header->setSortIndicator(-1, Qt::AscendingOrder); })
        ->setEnabled(grid_ && grid_->sortOrder().has_value());
    return menu;
}

QPrintPreviewDialog* GridWidget::printPreview() {
    // The preview is given the grid itself, so a later setGrid does not switch an open preview to
    // the new grid.
    return grid_ ? GridPrinter::openPreview(*grid_, this) : nullptr;
}

} // namespace zepra::views
