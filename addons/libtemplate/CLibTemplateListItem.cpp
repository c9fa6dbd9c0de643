/*
 * Builds the rows of a library list with their cells, and turns a double click on a row into an
 * edit of the cell under the pointer. ConsoleListBinding::populate asks the memory API for the
 * entry range and hands it to fillList, which makes the rows outside the list, gives each its kind
 * and cells, then inserts them together. The kind decides which cells a row gets, so it has to be
 * set before buildCells runs. A row tied to a library file marks that file modified when its
 * buffer is replaced or a cell edit succeeds.
 */
#include "addons/libtemplate/CLibTemplateListItem.h"

#include "addons/libtemplate/CBaseListItemElem.h"
#include "addons/libtemplate/CItemElemPix.h"
#include "addons/libtemplate/CLibTemplateFile.h"
#include "platform/utilities/UserPrompts.h"

#include <QHeaderView>
#include <algorithm>
#include <iterator>

namespace {

constexpr int kSceneLibraryKind = 0;
constexpr int kOutputChannelKind = 4;

const QString blank = QStringLiteral("scne_bak_blank_big.png");

// The on/off picture cells of a scene row: data column, state properties, pictures.
struct SwitchCell {
    int column;
    // Both strings are ';' lists that go together by position: with "None;lib_tx_on" the first
    // picture belongs to None and the second to lib_tx_on. A name added to one needs its partner
    // in the other.
    const char* properties;
    const char* pictures; // ';'-separated
};
const SwitchCell kSceneSwitches[] = {
    {5, "None;lib_in_patch_on", "scne_bak_blank_big.png;scne_bak_link.png"},
    {7, "None;lib_out_patch_on", "scne_bak_blank_big.png;scne_bak_link.png"},
    {9, "None;lib_ha_patch_on", "scne_bak_blank_big.png;scne_bak_link.png"},
    {13, "None;lib_tx_on", "scne_bak_blank_big.png;scene_bak_tx.png"},
    {14, "None;lib_midi_delay_enable", "scene_bak_post.png;scene_bak_interval.png"},
};

// The patch links: data column, shown column, properties, table.
struct LinkCell {
    int column;
    // Differs from the data column because each link is followed by its switch, which has a data
    // column of its own: data column 6 is shown in column 5, data column 8 in column 6.
    int shownColumn;
    const char* properties;
    int tableId;
};
const LinkCell kSceneLinks[] = {
    {4, 4, "lib_in_patch_num;lib_in_patch_string", 256},
    {6, 5, "lib_out_patch_num;lib_out_patch_string", 256},
    {8, 6, "lib_ha_patch_num;lib_ha_patch_string", 257},
};

// The cells take data columns 16 to 27, and buildCells puts the next cell at 28, so a larger count
// would run into it.
constexpr int kGpiCells = 12;

// The texts of a scene row's cells, the same for every row: made once, each
// row's cells share them.
struct SceneTexts {
    QString linkProperties[std::size(kSceneLinks)];
    QString switchProperties[std::size(kSceneSwitches)];
    QStringList switchPictures[std::size(kSceneSwitches)];
    QString gpiProperties[kGpiCells];
    QStringList gpiPictures;

    // Every array keeps the index of the table it is made from, so buildCells can use one index
    // for a table entry and its texts.
    SceneTexts() {
        for (std::size_t i = 0; i < std::size(kSceneLinks); ++i)
            linkProperties[i] = QString::fromLatin1(kSceneLinks[i].properties);
        for (std::size_t i = 0; i < std::size(kSceneSwitches); ++i) {
            switchProperties[i] = QString::fromLatin1(kSceneSwitches[i].properties);
            switchPictures[i] = QString::fromLatin1(kSceneSwitches[i].pictures).split(u';');
        }
        for (int n = 0; n < kGpiCells; ++n)
            gpiProperties[n] = QStringLiteral("lib_gpi_%1").arg(n);
        gpiPictures = {QStringLiteral("scne_bak_empty.png"), QStringLiteral("scne_bak_gpi_002.png"),
                       QStringLiteral("scne_bak_gpi_003.png"), QStringLiteral("scne_bak_gpi_004.png"),
                       QStringLiteral("scne_bak_gpi_005.png")};
    }
};

const SceneTexts& sceneTexts() {
    // Made at the first call and kept until the program ends, so the reference stays good for
    // every row built later.
    static const SceneTexts texts;
    return texts;
}

} // namespace

CLibTemplateListItem::CLibTemplateListItem(int entry, CListWidge_zel7a* list, IMemAPI* memApi,
                                           bool dragEnabled)
    : CBaseListItem(entry, list, memApi) {
    setFlags(flags().setFlag(Qt::ItemIsDragEnabled, dragEnabled));
}

CLibTemplateListItem::CLibTemplateListItem(int entry, CListWidge_zel7a* list, IMemAPI* memApi,
                                           bool dragEnabled, CListWidgeItem_zel7a::Detached detached)
    : CBaseListItem(entry, list, memApi, detached) {
    setFlags(flags().setFlag(Qt::ItemIsDragEnabled, dragEnabled));
}

void CLibTemplateListItem::fillList(CListWidge_zel7a* list, IMemAPI* memApi, int kind, int first, int last,
                                    CLibTemplateFile* file) {
    const bool drag = !list->bDoCentreSel();
    QList<CListWidgeItem_zel7a*> rows;
    // A range that runs backwards, such as first 1 and last -1, would ask for a negative size; it
    // is held at 0, and the loop then makes no rows.
    rows.reserve(std::max(0, last - first + 1));
    for (int n = first; n <= last; ++n) {
        auto* row = new CLibTemplateListItem(n, list, memApi, drag, CListWidgeItem_zel7a::Detached{});
        row->setFromFile(file != nullptr);
        row->setKind(kind);
        row->buildCells(n);
        // Set after the cells are built: while the pointer is null, setLibBuffer and
        // setLibBufferAll leave the file unmarked, so a buffer set during filling does not count
        // as a change by the user.
        row->libraryFile = file;
        rows.append(row);
    }
    list->insertItems(rows);
}

void CLibTemplateListItem::setLibBuffer(const QByteArray& buffer) {
    CBaseListItem::setLibBuffer(buffer);
    if (libraryFile != nullptr)
        libraryFile->markModified();
}

void CLibTemplateListItem::setLibBufferAll(const QByteArray& buffer) {
    CBaseListItem::setLibBufferAll(buffer);
    if (libraryFile != nullptr)
        libraryFile->markModified();
}

void CLibTemplateListItem::buildCells(int entry) {
    if (setEntry(entry) == nullptr)
        return;
    setCell(0, new CItemElemId(0, this, entry, QString(), QStringLiteral("%03d")));
    setCell(1, new CItemElemSring(1, this, QStringLiteral("lib_title"), 16, QStringLiteral("[NO DATA!]"),
                                  QString()));
    auto* mark = new CItemElemPix(2, this, QStringLiteral("None;lib_protect;lib_read_only"), false);
    mark->setImageNames({blank, QStringLiteral("scne_bak_key.png"), QStringLiteral("scne_bak_read.png")});
    setCell(2, mark);
    if (kind() == kOutputChannelKind) {
        // Takes back the drag flag the constructor set, for entry 0 alone; the other entries of
        // this kind keep what the list asked for.
        if (entry == 0)
            setFlags(flags().setFlag(Qt::ItemIsDragEnabled, false));
        return;
    }
    // Kinds other than the scene library stop at the common cells, so the columns from 3 on exist
    // in scene rows only.
    if (kind() != kSceneLibraryKind)
        return;

    auto* safe = new CItemElemPixGroup(3, this, QStringLiteral("None;lib_recallsafeonoff"),
                                       QStringLiteral("lib_recallorsafe"));
    safe->setImageNames({blank, QStringLiteral("scne_bak_safe.png"), QStringLiteral("scne_bak_recall.png")});
    setCell(3, safe);
    const SceneTexts& texts = sceneTexts();
    for (std::size_t i = 0; i < std::size(kSceneLinks); ++i) {
        const LinkCell& link = kSceneLinks[i];
        auto* cell = new CItemElemStringVariable(link.column, link.shownColumn, 0, this,
                                                 texts.linkProperties[i], false, QString());
        cell->setTableId(link.tableId);
        setCell(link.column, cell);
    }
    for (std::size_t i = 0; i < std::size(kSceneSwitches); ++i) {
        auto* cell = new CItemElemPix(kSceneSwitches[i].column, this, texts.switchProperties[i], true);
        cell->setImageNames(texts.switchPictures[i]);
        setCell(kSceneSwitches[i].column, cell);
    }
    setCell(10, new CItemElemSring(10, this, QStringLiteral("lib_comment"), 32, QString(), QString()));
    setCell(11, new CItemElemDate(11, this, QStringLiteral("lib_data_time")));
    auto* midi = new CItemElemMidi(12, this, QStringLiteral("lib_midi_msg"));
    midi->setTableId(20);
    setCell(12, midi);
    setCell(15, new CItemElemValue(15, this, QStringLiteral("lib_midi_delay"), 0.0, 9.9, 10,
                                   QStringLiteral("%.1fs")));
    for (int n = 0; n < kGpiCells; ++n) {
        auto* gpi = new CItemElemPixNo(16 + n, this, texts.gpiProperties[n]);
        gpi->setImageNames(texts.gpiPictures);
        setCell(16 + n, gpi);
    }
    // This cell and the next share shown column 13 as its parts 0 and 1. Their data columns must
    // follow each other, because cellArea gets from one to the other by adding the part's index.
    auto* remote = new CItemElemStringNo(28, 13, 0, this, QStringLiteral("lib_remote;lib_remote_string"),
                                         false, QStringLiteral(""), QString());
    remote->setTableId(258);
    setCell(28, remote);
    auto* transport =
        new CItemElemStringNo(29, 13, 1, this, QStringLiteral("lib_transport;lib_transport_string"), false,
                              QStringLiteral(""), QStringLiteral("2;5;5;5;5"));
    transport->setTableId(259);
    setCell(29, transport);
}

bool CLibTemplateListItem::cellArea(int column, const QPoint& pos, QRect* rect, int* dataColumn) {
    CListWidge_zel7a* list = listWidge();
    const int width = list->columnWidth(column);
    // A column that takes no room has nothing to edit. The outputs are left untouched here, so a
    // caller must not use them after false.
    if (width <= 0 || list->header()->isSectionHidden(column))
        return false;
    const int left = list->header()->sectionViewportPosition(column);
    const QRect rowArea = list->visualItemRect(this);
    int data = list->getRealColumn(column, 0);
    QRect area(left, rowArea.top(), width, rowArea.height());
    // An empty width text gives no parts, and a single width gives one; in both cases the whole
    // column stays the editing area.
    const QStringList parts = list->getSubWidths(column).split(u':', Qt::SkipEmptyParts);
    if (parts.size() > 1) {
        int x = left;
        int hit = 0;
        int hitLeft = left;
        // Part 0 is the answer when pos lies in none of the parts, for example to the right of the
        // last one.
        int hitWidth = CListWidge_zel7a::partWidth(parts[0], getExpanded(column, 0));
        for (int i = 0; i < parts.size(); ++i) {
            const int w = CListWidge_zel7a::partWidth(parts[i], getExpanded(column, i));
            // Each part owns its left edge but not its right one, so neighbours never both match.
            // With left 100 and widths 140 and 36, the parts cover 100 to 239 and 240 to 275; x =
            // 250 hits part 1, giving left edge 240 and width 36.
            if (pos.x() >= x && pos.x() < x + w) {
                hit = i;
                hitLeft = x;
                hitWidth = w;
                break;
            }
            x += w;
        }
        // The parts of a shown column are consecutive data columns. If part 0 is data column 16, a
        // hit on part 3 gives 19, the cell of lib_gpi_3.
        data += hit;
        area = QRect(hitLeft, rowArea.top(), hitWidth, rowArea.height());
    }
    *rect = area;
    *dataColumn = data;
    return true;
}

bool CLibTemplateListItem::cellDoubleClicked(int column, const QPoint& pos) {
    CListWidge_zel7a* list = listWidge();
    if (list == nullptr || cell(column) == nullptr)
        return false;
    const bool valid = isValid();
    if (!isReadOnly() && !isProtected() && valid) {
        QRect area;
        int data = column;
        if (!cellArea(column, pos, &area, &data))
            return false;
        // Looked up by the data column cellArea worked out, which can differ from the shown column
        // the click came with.
        CBaseListItemElem* target = cell(data);
        if (target == nullptr)
            return false;
        // A false from the cell ends the edit without marking the file, so a refused or abandoned
        // edit leaves the modified mark as it was.
        if (!target->doubleClicked(*this, *list, area, memAPI(), pos))
            return false;
        if (libraryFile != nullptr)
            libraryFile->markModified();
        return true;
    }
    // Reached when the row may not be edited. The message is for valid rows that are protected or
    // read only; a row that is not valid refuses silently.
    if (valid)
        NS_Utilities::userPrompts().message(QMessageBox::Critical, list, QStringLiteral("Error"),
                                            QStringLiteral("Read only or Protected"), QMessageBox::Ok,
                                            QMessageBox::Ok);
    return false;
}

void ConsoleListBinding::setList(CListWidge_zel7a* list) {
    m_list = list;
    if (list != nullptr)
        list->setRecallAllowed(true);
}

void ConsoleListBinding::populate(int kind) {
    if (memAPI == nullptr || m_list == nullptr)
        return;
    m_list->setContentType(kind);
    // The library's range from its geometry: a probe row would enter the list.
    IMemAPI::TLibraryGeometry geometry;
    int first = 0;
    int last = 0;
    // Only a result of 0 makes the geometry usable. Otherwise first and last both stay 0, and
    // fillList makes a single row for entry 0.
    if (memAPI->MAPI_libraryInfo(kind, kind, nullptr, &geometry, 0, 0) == 0) {
        first = geometry.firstEntry;
        last = geometry.lastEntry;
    }
    CLibTemplateListItem::fillList(m_list, memAPI, kind, first, last, nullptr);
}
