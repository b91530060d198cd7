/*
 * Checks how a TDataSource passes the state and data changes of a memory dataset on to its own
 * handlers and to a linked control, and how the control's text gets back into the dataset. Probe
 * plays the control: its link callbacks log what they are told and hand over the text when asked.
 * The tests move, edit, close or delete the dataset of Articles and compare the log or a count.
 */
#include "MemoryFixture.h"

#include <gtest/gtest.h>

using namespace qvn;
using qvn::test::Articles;

namespace {

// A control's view of a field, as a data-aware edit box would keep it.
struct Probe : TFieldDataLink
{
    QStringList log;
    QString text;
    Probe()
    {
        // Field() is null once the dataset is gone, so that case logs a bare "data:".
        OnDataChange = [this] { log.append("data:" + (Field() ? Field()->AsString() : QString())); };
        OnUpdateData = [this] { Field()->SetAsString(text); };
        OnActiveChange = [this] { log.append(Active() ? "active" : "inactive"); };
        OnEditingChange = [this] { log.append(Editing() ? "editing" : "browsing"); };
    }
};

} // namespace

TEST(DataSource, ControlsFollowStateAndDataAndWriteBackBeforePost)
{
    Articles a;
    TDataSource source(&a.owner);
    source.SetDataSet(a.data);
    QStringList events;
    source.SetOnStateChange([&](TComponent *) { events.append("state"); });
    source.SetOnDataChange([&](TDataSource *, TField *f) { events.append(f ? "field:" + f->FieldName() : "data"); });
    source.SetOnUpdateData([&](TComponent *) { events.append("update"); });
    Probe edit;
    edit.SetFieldName("Descripcion");
    edit.SetDataSource(&source);
    // Filled after the links are made, so the control sees the dataset open.
    a.Fill();
    EXPECT_EQ(source.State(), TDataSetState::dsBrowse);
    EXPECT_TRUE(edit.log.contains("active"));
    // Drops what opening and filling logged, so the lists below cover one step.
    edit.log.clear();
    events.clear();

    a.data->Next();
    EXPECT_EQ(edit.log, QStringList{"data:tuerca"});
    EXPECT_EQ(events, QStringList{"data"});
    events.clear();
    ASSERT_TRUE(edit.Edit());
    EXPECT_EQ(a.data->State(), TDataSetState::dsEdit);
    edit.text = "Tuerca M6";
    edit.Modified();
    a.data->FieldByName("Stock")->SetAsInteger(4);
    a.data->Post();
    EXPECT_EQ(a.data->FieldByName("Descripcion")->AsString(), "Tuerca M6");
    // Edit gives state and data, Stock its own field event. Post first collects the control's
    // text, which raises field:Descripcion before the source's update, then returns to browse with
    // state and data.
    EXPECT_EQ(events, (QStringList{"state", "data", "field:Stock", "field:Descripcion", "update", "state", "data"}));
    a.data->Close();
    EXPECT_EQ(edit.log.back(), "inactive");
    EXPECT_EQ(source.State(), TDataSetState::dsInactive);
}

TEST(DataSource, NestedDisableControlsSendsOneChangeAtTheOuterEnable)
{
    Articles a;
    a.Fill();
    TDataSource source(&a.owner);
    source.SetDataSet(a.data);
    int changes = 0;
    source.SetOnDataChange([&](TDataSource *, TField *) { ++changes; });
    a.data->DisableControls();
    a.data->DisableControls();
    a.data->Next();
    a.data->Edit();
    a.data->FieldByName("Stock")->SetAsInteger(1);
    a.data->Post();
    a.data->EnableControls();
    // The inner enable takes the nesting from two to one, so the step, edit and post above stay
    // unreported.
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(a.data->ControlsDisabled());
    a.data->EnableControls();
    EXPECT_EQ(changes, 1);
    a.data->EnableControls(); // unbalanced: ignored
    a.data->Next();
    // One merged change plus this step; the extra enable has not upset the nesting.
    EXPECT_EQ(changes, 2);
}

TEST(DataSource, DisabledSourceShowsInactiveAndDatasetLossIsNoticed)
{
    Articles a;
    a.Fill();
    TDataSource source(&a.owner);
    source.SetDataSet(a.data);
    Probe edit;
    edit.SetFieldName("Codigo");
    edit.SetDataSource(&source);
    source.SetEnabled(false);
    EXPECT_FALSE(edit.Active());
    source.SetEnabled(true);
    EXPECT_TRUE(edit.Active());
    EXPECT_EQ(edit.Field(), a.data->FieldByName("Codigo"));
    // Source and link both point at the dataset, so both must let go of it here.
    delete a.data;
    EXPECT_EQ(source.DataSet(), nullptr);
    EXPECT_FALSE(edit.Active());
    EXPECT_EQ(edit.Field(), nullptr);
}
