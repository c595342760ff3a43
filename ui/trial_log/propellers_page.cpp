/*
 * Lists the log's propellers in a table and runs the commands to add, edit and delete them. Adding
 * and editing go through askForPropeller, whose form calls savePropeller to write to the log while
 * the form is still open. A change that succeeds emits propellersChanged; the commands do not call
 * refresh() themselves, so the table is filled again by whoever calls it. The context is kept by
 * reference and must outlive the page.
 */
#include "trial_log/propellers_page.h"

#include <QHBoxLayout>
#include <QTableView>
#include <QVBoxLayout>

#include "platform/message_box.h"
#include "trial_log/paged_rows_model.h"
#include "trial_log/record_forms.h"
#include "trial_log/shown_rows.h"
#include "trial_log/trial_log_context.h"
#include "trial_log/trial_log_controls.h"
#include "velkaro/log/trial_log.h"

namespace velkaro::ui {

namespace {

// The runs made with a propeller, in every setup: a log has a few setups.
triallog::Outcome<std::int64_t> RunsWithPropeller(const triallog::TrialLog& log, std::int64_t propellerId)
{
    std::int64_t runs = 0;
    const auto setups = log.setups();
    if (!setups.value)
        return {std::nullopt, setups.failure};
    for (const triallog::BoatSetup& setup : *setups.value) {
        // The unit has to be given, but the speeds are not read here, just the number of runs. A
        // propeller with 3 runs in one setup and 4 in another gives 7.
        const auto table = log.compare(setup.id, SpeedUnit::Kmh);
        // One setup that cannot be read fails the whole count, as a partial sum would tell the
        // user of too few runs.
        if (!table.value)
            return {std::nullopt, table.failure};
        for (const triallog::PropellerComparison& row : *table.value)
            if (row.propellerId == propellerId)
                runs += row.runs;
    }
    return {runs, std::nullopt};
}

}  // namespace

PropellersPage::PropellersPage(const TrialLogContext& context, QWidget* parent) : QWidget(parent), m_context(context)
{
    m_propellers = new PagedRowsModel({QStringLiteral("Label"),
                                       QStringLiteral("Maker"),
                                       QStringLiteral("Model"),
                                       QStringLiteral("Diameter in"),
                                       QStringLiteral("Pitch in"),
                                       QStringLiteral("Blades"),
                                       QStringLiteral("Cupped"),
                                       QStringLiteral("Notes")},
                                      this);
    // Diameter, pitch and blades, counted from 0 in the headings above; a column put in before
    // them shifts these numbers.
    m_propellers->setFigureColumns({3, 4, 5});
    PropellersTable = MakeLogTable(this, "PropellersTable", "Propellers", m_propellers);
    auto* column = new QVBoxLayout(this);
    column->addWidget(PropellersTable, 1);
    auto* buttons = new QHBoxLayout;
    AddPropellerButton = MakeLogButton(this, "AddPropellerButton", "Add p&ropeller…");
    EditPropellerButton = MakeLogButton(this, "EditPropellerButton", "Edi&t propeller…");
    DeletePropellerButton = MakeLogButton(this, "DeletePropellerButton", "Delete propeller…");
    for (QPushButton* b : {AddPropellerButton, EditPropellerButton, DeletePropellerButton})
        buttons->addWidget(b);
    buttons->addStretch();
    column->addLayout(buttons);

    ConnectCommand(AddPropellerButton, this, &PropellersPage::addPropeller);
    ConnectCommand(EditPropellerButton, this, &PropellersPage::editPropeller);
    ConnectCommand(DeletePropellerButton, this, &PropellersPage::deletePropeller);
    DeleteKeyPresses(PropellersTable, DeletePropellerButton);
    // The selection model belongs to the model the table was given above, so this connection has
    // to come after MakeLogTable.
    connect(PropellersTable->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { updateButtons(); });
    connect(PropellersTable, &QTableView::activated, this, [this] { GuardCommand([this] { editPropeller(); }); });
}

void PropellersPage::refresh()
{
    // Stays empty without a log or when the list cannot be read, so the table is then cleared and
    // shows no propellers of an earlier log.
    std::vector<ShownRow> rows;
    if (triallog::TrialLog* log = m_context.log()) {
        auto listed = log->propellers();
        if (!m_context.failed(listed.failure))
            for (const triallog::Propeller& p : *listed.value)
                rows.push_back(PropellerRow(p, m_context.separator()));
    }
    ShowRows(m_propellers, std::move(rows));
    FitColumns(PropellersTable);
}

void PropellersPage::updateButtons()
{
    const bool writable = m_context.writable();
    AddPropellerButton->setEnabled(writable);
    // An id of 0 stands for no propeller selected.
    EditPropellerButton->setEnabled(writable && selectedPropeller() != 0);
    DeletePropellerButton->setEnabled(writable && selectedPropeller() != 0);
}

std::int64_t PropellersPage::selectedPropeller() const { return SelectedId(PropellersTable, m_propellers); }

std::optional<triallog::Propeller> PropellersPage::askForPropeller(const QString& title,
                                                                   const triallog::Propeller& start)
{
    // start is captured by reference, so the callback must not be kept beyond this call.
    return AskForPropeller(window(), title, start, m_context.separator(), [this, &start](const triallog::Propeller& p) {
        return savePropeller(start, p);
    });
}

std::optional<QString> PropellersPage::savePropeller(const triallog::Propeller& start,
                                                     const triallog::Propeller& result)
{
    // Taken without a check for null: addPropeller and editPropeller make sure there is a log
    // before they open the form.
    triallog::TrialLog& log = *m_context.log();
    // A new propeller has id 0 and no runs to work out again. A change of label, maker or notes
    // alone does not ask either, since just pitch and cup are compared with the start.
    if (result.id && (result.pitch != start.pitch || result.cupped != start.cupped))
        if (auto stop = AskBeforeRework(
                RunsWithPropeller(log, result.id),
                window()->windowTitle(),
                QStringLiteral("The theoretical speed and the slip of %1 made with this propeller will be worked out "
                               "again with the new pitch and cup; their readings stay as they are. Change it?")))
            return stop;
    // addPropeller returns an outcome with a value, updatePropeller a bare status; taking the
    // failure of the first lets both end in the same check.
    const triallog::Status status = result.id ? log.updatePropeller(result) : log.addPropeller(result).failure;
    if (status)
        return RefusedBecause(*status);
    return std::nullopt;
}

void PropellersPage::addPropeller()
{
    if (m_context.log() && askForPropeller(QStringLiteral("Add propeller"), {}))
        emit propellersChanged();
}

void PropellersPage::editPropeller()
{
    const std::int64_t id = selectedPropeller();
    triallog::TrialLog* log = m_context.log();
    // Checked here as well as in updateButtons, because activating a row of the table comes here
    // without passing the Edit button.
    if (!log || !id || log->readOnly())
        return;
    // Read from the log again, as the table's row holds just texts made for showing, and
    // savePropeller needs the real pitch and cup to compare with.
    auto propeller = log->propeller(id);
    if (m_context.failed(propeller.failure))
        return;
    if (askForPropeller(QStringLiteral("Edit propeller"), *propeller.value))
        emit propellersChanged();
}

void PropellersPage::deletePropeller()
{
    const std::int64_t id = selectedPropeller();
    triallog::TrialLog* log = m_context.log();
    if (!log || !id)
        return;
    // Copied out of the row before the question is shown, since the row's pointer would not
    // survive a reset of the model.
    const QString label = m_propellers->row(PropellersTable->currentIndex().row())->cells[0];
    if (!AskToConfirm(window()->windowTitle(),
                      QStringLiteral("Delete the propeller \"%1\" and every run made with it?").arg(label)))
        return;
    // Emitted only when the log has deleted the propeller and its runs, so a failure leaves the
    // other views as they were.
    if (!m_context.failed(log->deletePropellerWithRuns(id)))
        emit propellersChanged();
}

}  // namespace velkaro::ui
