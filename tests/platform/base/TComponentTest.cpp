/*
 * Exercises component ownership, naming, removal notices and access to methods and properties by
 * name, with small components that record what happens to them. Frees are written to a list the
 * test supplies and handler calls to a list inside the probe, so a test acts on owners or names
 * and then compares the lists. Name-based access goes through static meta classes, where the
 * child's is chained to its parent's and lookups climb that chain. A list handed to a probe has to
 * outlive it, because the probe writes to it while being destroyed.
 */
#include <platform/base/ApplicationRegistry.h>
#include <platform/base/Exception.h>
#include <platform/base/TComponent.h>
#include <platform/base/TDataModule.h>

#include <gtest/gtest.h>

using namespace qvn;

namespace {

// Records its own destruction and the removals it is told about.
class TProbe : public TComponent
{
    QVN_PUBLISHED
public:
    // The log pointer may be null and is not owned. Naming goes through SetName, so the owner's
    // checks apply during construction, and an empty name leaves the probe unnamed.
    TProbe(TComponent *owner, const QString &name, QStringList *log = nullptr) : TComponent(owner), log_(log)
    {
        SetName(name);
    }
    // Runs before the base destructor frees the owned components, so an owner's line comes ahead
    // of those of the components inside it.
    ~TProbe() override
    {
        if (log_)
            log_->append(QStringLiteral("free ") + Name());
    }
    // Not owned. Notification resets it when the component goes away, otherwise it would dangle.
    TComponent *Watched = nullptr;
    QStringList Calls;
    QString Caption() const { return caption_; }
    void SetCaption(const QString &value) { caption_ = value; }
    int Count() const { return count_; }
    void SetCount(int value) { count_ = value; }
    bool Visible() const { return visible_; }
    void SetVisible(bool value) { visible_ = value; }
    enum class TAlign
    {
        alNone,
        alTop,
        alClient
    };
    TAlign Align = TAlign::alNone;
    // A call made without a sender is recorded as "nil", so the handler has to tolerate a null
    // pointer.
    void ButtonClick(TComponent *Sender) { Calls.append("ButtonClick:" + (Sender ? Sender->Name() : "nil")); }
    // Takes no sender, which covers the parameterless form of Method: InvokeMethod still runs it
    // when a sender is passed.
    void Refrescar() { Calls.append("Refrescar"); }
    // Shows that an exception raised in a handler comes out of InvokeMethod instead of being
    // turned into a false result.
    void Falla(TComponent *) { throw EComponentError("falla"); }

protected:
    // The base class handles the notice first. Insertions and removals of other components leave
    // Watched alone.
    void Notification(TComponent *AComponent, TOperation Operation) override
    {
        TComponent::Notification(AComponent, Operation);
        if (Operation == TOperation::opRemove && AComponent == Watched)
            Watched = nullptr;
    }

private:
    QStringList *log_;
    QString caption_;
    int count_ = 0;
    bool visible_ = true;
};

class TProbeChild : public TProbe
{
    QVN_PUBLISHED
public:
    using TProbe::TProbe;
    void Propia(TComponent *) { Calls.append("Propia"); }
};

// Built once, on the first call, and returned by reference from then on, so the chain from child
// to parent stays valid for the whole run.
const TMetaClass &TProbe::StaticMetaClass()
{
    // The order has to follow TAlign's enumerators, because both accessors convert by position:
    // "alClient" is index 2 and so is TAlign::alClient.
    static const QStringList alignNames{"alNone", "alTop", "alClient"};
    static const TMetaClass meta =
        TMetaClass("TProbe", &TComponent::StaticMetaClass())
            .Method("ButtonClick", &TProbe::ButtonClick)
            .Method("Refrescar", &TProbe::Refrescar)
            .Method("Falla", &TProbe::Falla)
            .Property("Caption", &TProbe::Caption, &TProbe::SetCaption)
            .Property("Count", &TProbe::Count, &TProbe::SetCount)
            .Property("Visible", &TProbe::Visible, &TProbe::SetVisible)
            .Property("ComponentCount", &TComponent::ComponentCount)
            .Property(
                "Align",
                [](const TComponent &self) {
                    // The downcast holds because this property is registered on TProbe's own meta
                    // class, so it is reached through a TProbe or a class derived from it.
                    return QVariant(alignNames[int(static_cast<const TProbe &>(self).Align)]);
                },
                [](TComponent &self, const QVariant &value) {
                    // An unknown name gives -1 and throws before Align is written, so "alBottom"
                    // leaves the previous alignment in place.
                    const int index = alignNames.indexOf(value.toString());
                    if (index < 0)
                        throw EConvertError("Invalid property value");
                    static_cast<TProbe &>(self).Align = TProbe::TAlign(index);
                });
    return meta;
}

// Only the added method is listed; ButtonClick, the properties and the rest are found by climbing
// to TProbe's meta class.
const TMetaClass &TProbeChild::StaticMetaClass()
{
    static const TMetaClass meta =
        TMetaClass("TProbeChild", &TProbe::StaticMetaClass()).Method("Propia", &TProbeChild::Propia);
    return meta;
}

} // namespace

TEST(TComponent, OwnsInCreationOrderAndFindsByNameIgnoringCase)
{
    TComponent form;
    auto *a = new TProbe(&form, "EditCodigo");
    auto *b = new TProbe(&form, "pbAceptar");
    auto *c = new TProbe(&form, "");
    ASSERT_EQ(form.ComponentCount(), 3);
    EXPECT_EQ(form.Components(0), a);
    EXPECT_EQ(form.Components(2), c);
    EXPECT_EQ(b->ComponentIndex(), 1);
    EXPECT_EQ(b->Owner(), &form);
    EXPECT_EQ(form.FindComponent("PBACEPTAR"), b);
    EXPECT_EQ(form.FindComponent("editcodigo"), a);
    EXPECT_EQ(form.FindComponent(""), nullptr); // unnamed components are not found by name
    EXPECT_EQ(form.FindComponent("Nada"), nullptr);
    EXPECT_EQ(form.ComponentsLastToFirst(), (std::vector<TComponent *>{c, b, a}));
}

TEST(TComponent, OwnerFreesOwnedLastCreatedFirstAndDeeply)
{
    QStringList log;
    {
        // The inner block destroys the form before the log is compared, and the log, declared
        // outside it, is still alive to receive the lines.
        TProbe form(nullptr, "Form", &log);
        auto *panel = new TProbe(&form, "Panel", &log);
        new TProbe(panel, "EditDentro", &log);
        new TProbe(&form, "Table1", &log);
    }
    // Table1 was created after Panel, so it goes first; Panel then logs its own line and frees
    // EditDentro from its base destructor.
    EXPECT_EQ(log, (QStringList{"free Form", "free Table1", "free Panel", "free EditDentro"}));
}

TEST(TComponent, FreedComponentLeavesOwnerAndSiblingsForgetIt)
{
    TComponent form;
    auto *table = new TProbe(&form, "Table1");
    auto *source = new TProbe(&form, "DataSource1");
    source->Watched = table;
    // Both components share an owner, which is enough for the sibling to be told; no
    // FreeNotification call is needed here.
    delete table;
    EXPECT_EQ(form.ComponentCount(), 1);
    EXPECT_EQ(form.FindComponent("Table1"), nullptr);
    EXPECT_EQ(source->Watched, nullptr);
}

// A component told of a removal may free a sibling, before or after it in
// the owner's list: every sibling still there is told once, a freed one never.
TEST(TComponent, ASiblingFreedWhileBeingToldIsSkippedAndTheRestAreToldOnce)
{
    struct TOyente : TComponent
    {
        TOyente(TComponent *AOwner, QString Nombre, QStringList &Avisos)
            : TComponent(AOwner), nombre(std::move(Nombre)), avisos(Avisos)
        {}
        // The listeners have no name, so the notice caused by freeing one of them fails the name
        // test and adds nothing to the list.
        void Notification(TComponent *AComponent, TOperation Operation) override
        {
            TComponent::Notification(AComponent, Operation);
            if (Operation != TOperation::opRemove || AComponent->Name() != QLatin1String("Quitado"))
                return;
            avisos << nombre;
            // The pointer is cleared before the delete starts, so a notice arriving during that
            // delete finds null and cannot free the same component twice.
            delete std::exchange(Liberar, nullptr);
        }
        QString nombre;
        QStringList &avisos;
        TComponent *Liberar = nullptr;
    };
    // The listener at index 1 does the freeing: 0 is a sibling already told, 3 is one still
    // waiting for its turn.
    for (const int victima : {0, 3}) {
        // Declared ahead of the form, so it outlives the listeners that hold a reference to it.
        QStringList avisos;
        TComponent form;
        std::vector<TOyente *> oyentes;
        for (const char *nombre : {"A", "B", "C", "D"})
            oyentes.push_back(new TOyente(&form, QString::fromLatin1(nombre), avisos));
        auto *quitado = new TComponent(&form);
        quitado->SetName(QStringLiteral("Quitado"));
        oyentes[1]->Liberar = oyentes[size_t(victima)];
        delete quitado;
        // Freeing A comes too late to take its line away, so four names are expected; freeing D
        // from inside B's notice leaves A, B and C.
        const QStringList esperados = victima == 0 ? QStringList{"A", "B", "C", "D"} : QStringList{"A", "B", "C"};
        EXPECT_EQ(avisos, esperados) << "freed: " << victima;
        EXPECT_EQ(form.ComponentCount(), 3);
    }
}

TEST(TComponent, FreeNotificationReachesComponentsOfOtherOwners)
{
    TComponent module;
    TComponent form;
    auto *table = new TProbe(&module, "Table1");
    auto *source = new TProbe(&form, "DataSource1");
    source->Watched = table;
    // The two have different owners, so without this registration the source would not hear that
    // the table is gone.
    table->FreeNotification(source);
    delete table;
    EXPECT_EQ(source->Watched, nullptr);
    // The link is mutual: a listener freed first is no longer told anything.
    auto *other = new TProbe(&module, "Table2");
    auto *listener = new TProbe(&form, "DataSource2");
    other->FreeNotification(listener);
    delete listener;
    delete other; // must not reach the freed listener
    SUCCEED();
}

TEST(TComponent, NamesMustBeIdentifiersAndUniqueWithinTheOwner)
{
    TComponent form;
    auto *a = new TProbe(&form, "Table1");
    auto *b = new TProbe(&form, "Table2");
    struct Case
    {
        QString name;
        QString error;
    };
    // The first case clashes with Table1 because names are compared without case; the others start
    // with a digit, hold a space or hold an accented letter.
    for (const Case &c : {Case{"TABLE1", "A component named TABLE1 already exists"},
                          Case{"1Tabla", "'1Tabla' is not a valid component name"},
                          Case{"Tabla Uno", "'Tabla Uno' is not a valid component name"},
                          Case{"Línea", "'Línea' is not a valid component name"}}) {
        try {
            b->SetName(c.name);
            ADD_FAILURE() << c.name.toStdString();
        } catch (const EComponentError &e) {
            EXPECT_EQ(e.Message(), c.error);
        }
    }
    EXPECT_EQ(b->Name(), "Table2");
    a->SetName("TABLE1"); // renaming to itself in another case is fine
    EXPECT_EQ(a->Name(), "TABLE1");
    TComponent other;
    TProbe same(&other, "Table2"); // the same name under another owner
    // The form already owns a Table2, so the move is refused and the component must still belong
    // to its former owner.
    EXPECT_THROW(form.InsertComponent(&same), EComponentError);
    EXPECT_EQ(same.Owner(), &other);
    // Unnamed components never clash, so clearing the name makes the same move possible.
    same.SetName("");
    form.InsertComponent(&same); // moves between owners
    EXPECT_EQ(same.Owner(), &form);
    EXPECT_EQ(other.ComponentCount(), 0);
    form.RemoveComponent(&same);
}

TEST(TComponent, PublishedMethodsAreInvokedByNameIncludingInheritedOnes)
{
    TComponent form;
    TProbeChild probe(nullptr, "fPrueba");
    TProbe sender(nullptr, "pbAceptar");
    EXPECT_TRUE(probe.HasMethod("buttonclick"));
    EXPECT_TRUE(probe.InvokeMethod("ButtonClick", &sender));
    EXPECT_TRUE(probe.InvokeMethod("Refrescar", &sender));
    EXPECT_TRUE(probe.InvokeMethod("Propia"));
    EXPECT_FALSE(probe.InvokeMethod("NoExiste", &sender));
    EXPECT_EQ(probe.Calls, (QStringList{"ButtonClick:pbAceptar", "Refrescar", "Propia"}));
    // With no sender given, the handler still runs and its exception reaches the caller.
    EXPECT_THROW(probe.InvokeMethod("Falla"), EComponentError);
    TProbe parentOnly(nullptr, "x");
    // Lookup climbs from child to parent and not the other way, so a plain TProbe knows nothing of
    // the child's method.
    EXPECT_FALSE(parentOnly.HasMethod("Propia"));
    EXPECT_EQ(probe.ClassName(), "TProbeChild");
    EXPECT_TRUE(probe.InheritsFrom("tprobe"));
    EXPECT_TRUE(probe.InheritsFrom("TComponent"));
    EXPECT_FALSE(parentOnly.InheritsFrom("TProbeChild"));
}

TEST(TComponent, PublishedPropertiesAreReadAndWrittenByName)
{
    TProbeChild probe(nullptr, "fPrueba");
    probe.SetTag(7);
    EXPECT_EQ(probe.ReadProperty("Name").toString(), "fPrueba");
    EXPECT_EQ(probe.ReadProperty("Tag").toLongLong(), 7);
    probe.WriteProperty("Caption", "Pedidos");
    // The text is converted to the type of the property's setter, here an int, just as "False"
    // becomes a bool below.
    probe.WriteProperty("Count", "42");
    probe.WriteProperty("Visible", "False");
    probe.WriteProperty("Align", "alClient");
    EXPECT_EQ(probe.Caption(), "Pedidos");
    EXPECT_EQ(probe.Count(), 42);
    EXPECT_FALSE(probe.Visible());
    EXPECT_EQ(probe.ReadProperty("Align").toString(), "alClient");
    EXPECT_TRUE(probe.HasProperty("caption"));
    EXPECT_FALSE(probe.HasProperty("caption", Qt::CaseSensitive));
    EXPECT_TRUE(probe.HasProperty("Caption", Qt::CaseSensitive));
    try {
        probe.WriteProperty("Count", "doce");
        ADD_FAILURE();
    } catch (const EConvertError &e) {
        EXPECT_EQ(e.Message(), "'doce' is not a valid integer value");
    }
    // The conversion of "doce" fails before the setter runs, so the earlier value stays.
    EXPECT_EQ(probe.Count(), 42);
    // Registered with a getter alone, which makes the property readable but not writable.
    EXPECT_THROW(probe.WriteProperty("ComponentCount", 3), EComponentError);
    EXPECT_THROW(probe.ReadProperty("Color"), EComponentError);
    EXPECT_THROW(probe.WriteProperty("Align", "alBottom"), EConvertError);
    probe.WriteProperty("Name", "fOtro");
    EXPECT_EQ(probe.Name(), "fOtro");
}

TEST(TApplicationRegistry, OwnsDataModulesInCreationOrderAndFreesThemLastToFirst)
{
    // The registry is shared by the whole process, so the test has to take out everything it puts
    // in.
    TApplicationRegistry &app = TApplicationRegistry::Instance();
    QStringList log;
    auto *first = new TDataModule(&app);
    first->SetName("ModuloDatos");
    auto *form = new TProbe(&app, "fGENEPARA", &log);
    auto *second = new TDataModule(&app);
    second->SetName("MDAlmacen");
    EXPECT_EQ(app.FindComponent("mdalmacen"), second);
    QStringList walked;
    // Modules are deleted in the middle of the walk; the names collected show that the remaining
    // components are still visited.
    for (TComponent *component : app.ComponentsLastToFirst()) {
        walked.append(component->Name());
        if (component->InheritsFrom("TDataModule"))
            delete component;
    }
    EXPECT_EQ(walked, (QStringList{"MDAlmacen", "fGENEPARA", "ModuloDatos"}));
    ASSERT_EQ(app.ComponentCount(), 1);
    EXPECT_EQ(app.Components(0), form);
    // The form left over points to the local log, so it has to be freed before the log goes out of
    // scope.
    app.DestroyComponents();
    EXPECT_EQ(log, QStringList{"free fGENEPARA"});
}
