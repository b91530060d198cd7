/*
 * The constructor builds the range boxes, order options, buttons and grid in code, and applying
 * the ranges turns the typed text into one parameterised statement. Its rows go from Visita into
 * ClientDataSet1, Visita is closed again, and the grid reads the copy through DataSource1. Sorting
 * by option or by title works on that copy and shares the state kept in Ordenacion, so it needs no
 * new query once rows are loaded. The chosen analysis groups are only stored when picked and count
 * from the next load on.
 */
#include "Oclicvis.h"

#include "Oclivisi.h"
#include "ReglasVisitas.h"

#include <genew/core/ServicioSQL.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNDataSource.h>
#include <genew/db/QVNQuery.h>
#include <genew/db/QVNTable.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/forms/ConfiguracionRejillas.h>
#include <genew/forms/Lanzador.h>
#include <genew/forms/MarcoFormularios.h>
#include <genew/listados/TeclasConsulta.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/servicios/ServiciosRejilla.h>
#include <platform/data/ClientDataSet.h>
#include <platform/data/Field.h>
#include <platform/data/Parameters.h>
#include <platform/os/Clock.h>
#include <platform/rtl/ScopeGuard.h>
#include <platform/ui/StdCtrls.h>

#include <QApplication>

namespace qvn {

// Built once, on the first call, and chained to the metaclass of TForm. The names given here are
// text, so renaming a handler means changing its string too.
const TMetaClass &TfOCLICVIS::StaticMetaClass()
{
    static const TMetaClass meta = TMetaClass(QStringLiteral("TfOCLICVIS"), &TForm::StaticMetaClass())
                                       .Method(QStringLiteral("FormCreate"), &TfOCLICVIS::FormCreate)
                                       .Method(QStringLiteral("pbAplicarClick"), &TfOCLICVIS::pbAplicarClick)
                                       .Method(QStringLiteral("OrdenacionClick"), &TfOCLICVIS::OrdenacionClick)
                                       .Method(QStringLiteral("pbSalirClick"), &TfOCLICVIS::pbSalirClick);
    return meta;
}

// Runs no query: the grid stays empty until the ranges are applied. The date boxes are left blank
// here because FormCreate fills them.
TfOCLICVIS::TfOCLICVIS(TComponent *AOwner) : TForm(AOwner)
{
    SetName(QStringLiteral("fOCLICVIS"));
    SetCaption(QStringLiteral("Consulta de Visitas"));
    SetClientSize(820, 520);
    auto *rango = Add<TPanel>(this, QStringLiteral("PanelRango"), TAlign::alTop, [](TPanel &p) { p.SetHeight(92); });
    // Makes one range box and, when Titulo is not null, a label for it. The label's name drops the
    // first four letters of the box's name, so EditDesdeCliente gives LabelDesdeCliente. The label
    // ends 2 pixels before the box: it starts at x - 84 and is 82 wide. Upper bounds pass null
    // because they share the label of their lower bound.
    const auto caja = [&](const char *Nombre, const char *Titulo, int x, int y, const QString &Texto) {
        if (Titulo)
            Add<TLabel>(rango, QStringLiteral("Label") + QString::fromLatin1(Nombre).mid(4),
                        TBounds{x - 84, y + 3, 82, 17}, [Titulo](TLabel &l) {
                            l.SetCaption(QString::fromUtf8(Titulo));
                            l.SetAlignment(Qt::AlignRight | Qt::AlignVCenter);
                        });
        return Add<TEdit>(rango, QString::fromLatin1(Nombre), TBounds{x, y, 84, 23},
                          [&Texto](TEdit &e) { e.SetText(Texto); });
    };
    EditDesdeCliente = caja("EditDesdeCliente", "Cliente", 90, 6, QStringLiteral("0"));
    EditHastaCliente = caja("EditHastaCliente", nullptr, 178, 6, QStringLiteral("999999999"));
    EditDesdeFecha = caja("EditDesdeFecha", "Fecha", 90, 34, {});
    EditHastaFecha = caja("EditHastaFecha", nullptr, 178, 34, {});
    EditDesdeVisita = caja("EditDesdeVisita", "Nº Visita", 370, 6, QStringLiteral("0"));
    EditHastaVisita = caja("EditHastaVisita", nullptr, 458, 6, QStringLiteral("999999999"));
    EditDesdeAgente = caja("EditDesdeAgente", "Agente", 370, 34, QStringLiteral("0"));
    EditHastaAgente = caja("EditHastaAgente", nullptr, 458, 34, QStringLiteral("999999999"));
    // One customer, visit or agent: the upper bound follows a lower bound that is not 0.
    for (auto [desde, hasta] :
         {std::pair{EditDesdeCliente, EditHastaCliente}, std::pair{EditDesdeVisita, EditHastaVisita},
          std::pair{EditDesdeAgente, EditHastaAgente}})
        desde->SetOnExit([desde = desde, hasta = hasta](TComponent *) {
            // Leaving the lower box with 120 sets the upper box to 120, so a range such as 120 to
            // 200 has to be typed lower bound first. Going back to the lower box and leaving it
            // overwrites the upper bound again. An emptied lower box is not "0" either, so it
            // empties the upper one.
            if (desde->Text().trimmed() != u"0")
                hasta->SetText(desde->Text());
        });
    // The four options share one handler, which looks at which button is checked and not at the
    // sender.
    const auto radio = [&](const char *Nombre, const char *Titulo, int x) {
        return Add<TRadioButton>(rango, QString::fromLatin1(Nombre), TBounds{x, 64, 100, 21},
                                 [this, Titulo](TRadioButton &r) {
                                     r.SetCaption(QString::fromUtf8(Titulo));
                                     r.SetOnClick([this](TComponent *Sender) { OrdenacionClick(Sender); });
                                 });
    };
    PorCliente = radio("PorCliente", "Por Cliente", 10);
    PorFechaVisita = radio("PorFechaVisita", "Por Fecha", 120);
    PorNumeroVisita = radio("PorNumeroVisita", "Por Visita", 230);
    PorAgente = radio("PorAgente", "Por Agente", 340);
    // One option has to be checked from the start, since OrdenacionClick sorts by the checked one
    // and would apply no order without it.
    PorCliente->SetChecked(true);
    pbRangoGruposAnalisis =
        Add<TButton>(rango, QStringLiteral("pbRangoGruposAnalisis"), TBounds{560, 6, 160, 25}, [this](TButton &b) {
            b.SetCaption(QStringLiteral("Grupos de Análisis"));
            b.SetHint(QStringLiteral("Desde-Hasta Grupo de Análisis"));
            b.SetOnClick([this](TComponent *S) { pbRangoGruposAnalisisClick(S); });
        });

    auto *control =
        Add<TPanel>(this, QStringLiteral("PanelControl"), TAlign::alBottom, [](TPanel &p) { p.SetHeight(33); });
    // Manejador is captured by value in the click handler, because the click comes long after this
    // helper has returned.
    const auto boton = [&](const char *Nombre, const char *Titulo, const char *Ayuda, int x,
                           void (TfOCLICVIS::*Manejador)(TComponent *)) {
        return Add<TButton>(control, QString::fromLatin1(Nombre), TBounds{x, 4, 90, 25}, [&](TButton &b) {
            b.SetCaption(QString::fromUtf8(Titulo));
            b.SetHint(QString::fromUtf8(Ayuda));
            b.SetOnClick([this, Manejador](TComponent *Sender) { (this->*Manejador)(Sender); });
        });
    };
    pbAplicar = boton("pbAplicar", "&Aplicar", "Aplicar el rango seleccionado", 4, &TfOCLICVIS::pbAplicarClick);
    pbAccederA_IntroduccionVisita =
        boton("pbAccederA_IntroduccionVisita", "&Visita", "Acceso a la Introducción de Visitas", 98,
              &TfOCLICVIS::pbAccederA_IntroduccionVisitaClick);
    pbSalir = boton("pbSalir", "&Salir", "&Salir", 192, &TfOCLICVIS::pbSalirClick);

    // Visita only feeds the copy and is open just during a load. What the grid, the sorting and
    // the access button use is ClientDataSet1.
    Visita = Add<TQVNQuery>(QStringLiteral("Visita"));
    Visita->SetDatabaseName(AliasDatabase);
    ClientDataSet1 = Add<TClientDataSet>(QStringLiteral("ClientDataSet1"));
    DataSource1 = Add<TQVNDataSource>(QStringLiteral("DataSource1"));
    DBGrid1 = Add<TQVNDBGrid>(this, QStringLiteral("DBGrid1"), TAlign::alClient, [](TQVNDBGrid &g) {
        g.SetOptions(dgTitles | dgIndicator | dgColumnResize | dgColLines | dgRowLines | dgTabs | dgRowSelect |
                     dgAlwaysShowSelection);
        g.SetReadOnly(true);
    });
    // Entries are separated by line breaks and give title, field and width. The field names must
    // be those of the statement's result, and NumeroVisita is also needed by the sorting and by
    // the access to a visit.
    AgregarColumnasDBGrid(QStringLiteral("Núm.Visita,NumeroVisita,80\nFecha,Fecha,80\nF.Última Visita,"
                                         "FechaUltimaVisita,110\nF.Próxima Visita,FechaProximaVisita,115\nCliente,"
                                         "CodigoCliente,60\nNombre Cliente,NombreCliente,190\nAgente,CodigoAgente,"
                                         "50\nNombre Agente,NombreAgente,150"),
                          DBGrid1);
    AnchoMinimoTitulos(DBGrid1);
    DBGrid1->SetOnTitleClick([this](TColumn *Column) { DBGrid1TitleClick(Column); });
    DBGrid1->SetDataSource(DataSource1);

    SetOnCreate([this](TComponent *Sender) { FormCreate(Sender); });
    SetOnClose([this](TComponent *Sender, TCloseAction &Action) { FormClose(Sender, Action); });
    SetOnKeyDown([this](TComponent *Sender, Word &Key, TShiftState Shift) { FormKeyDown(Sender, Key, Shift); });
}

// Starts with the whole current year, so in 2031 the boxes read 01/01/2031 and 31/12/2031. The
// saved grid layout is applied here, once the constructor has added the columns it refers to.
void TfOCLICVIS::FormCreate(TComponent *)
{
    const QString anio = QString::number(Clock::Today().year());
    EditDesdeFecha->SetText(QStringLiteral("01/01/") + anio);
    EditHastaFecha->SetText(QStringLiteral("31/12/") + anio);
    AplicarConfiguracionGrid(Name(), DBGrid1);
    GruposAnalisisSeleccionados.clear();
    EditDesdeCliente->setFocus();
}

// The layout is saved under the same Name() that FormCreate reads it with, so both must keep using
// the same key. caFree destroys the form after closing, and a caller must not keep using its
// pointer.
void TfOCLICVIS::FormClose(TComponent *, TCloseAction &Action)
{
    Visita->Close();
    ClientDataSet1->Close();
    GuardarConfiguracionGrid(Name(), DBGrid1);
    Action = TCloseAction::caFree;
}

// The keyboard gets the same load as the button, handed over as an action.
void TfOCLICVIS::FormKeyDown(TComponent *, Word &Key, TShiftState Shift)
{
    TeclaConsulta(*this, Key, Shift, {.Aplicar = [this] { AplicarRangoVisitas(); }});
}

void TfOCLICVIS::pbAplicarClick(TComponent *)
{
    AplicarRangoVisitas();
}

// Loads the copy again from the ranges now in the boxes. Each early return after the scope guard
// still closes Visita, reconnects the grid and restores the cursor.
void TfOCLICVIS::AplicarRangoVisitas()
{
    // Both stay empty when no group is chosen or there is no data module, and the statement then
    // carries no group condition. Otherwise the fields are qualified with V, which must remain the
    // alias of the visits in SentenciaVisitas.
    QString join, where;
    if (ModuloDatos && !GruposAnalisisSeleccionados.isEmpty())
        ModuloDatos->AsignaCondicionesSQLGA(
            GruposAnalisisSeleccionados, QStringLiteral("CLIENTE=V.CodigoCliente,AGENTE=V.CodigoAgente"), join, where);
    // The statement is built before anything is closed. When SentenciaVisitas returns false, the
    // method ends here and the rows of the previous load stay in the grid.
    QString sentencia;
    QList<QPair<QString, QVariant>> valores;
    if (!SentenciaVisitas({EditDesdeCliente->Text(), EditHastaCliente->Text(), EditDesdeFecha->Text(),
                           EditHastaFecha->Text(), EditDesdeVisita->Text(), EditHastaVisita->Text(),
                           EditDesdeAgente->Text(), EditHastaAgente->Text()},
                          join, where, sentencia, valores))
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The grid is disconnected first so that it does not follow the copy while it is closed and
    // refilled. The index name of the previous sort is cleared before the new rows arrive; the
    // order is set again at the end.
    DataSource1->SetDataSet(nullptr);
    ClientDataSet1->Close();
    ClientDataSet1->SetIndexName({});
    Visita->Close();
    // Qt stacks override cursors, so the one set above needs exactly one restore on whichever path
    // is taken. If the query fails to open, the copy reconnected here is still closed and the grid
    // shows no rows.
    const auto fin = OnScopeExit([this] {
        Visita->Close();
        DataSource1->SetDataSet(ClientDataSet1);
        QApplication::restoreOverrideCursor();
    });
    Visita->SetSQL(sentencia);
    // The typed bounds travel as parameters, not as statement text, so each name in valores must
    // exist in the statement assigned just before.
    for (const auto &[nombre, valor] : valores)
        Visita->Parameters().ParamByName(nombre)->SetValue(valor);
    if (!EjecutarQuery(*Visita, QStringLiteral("Open")))
        return;
    try {
        ClientDataSet1->SetFiltered(true);
        if (!CargarCopiaConsulta(*Visita, *ClientDataSet1))
            return;
    } catch (const std::exception &E) {
        // A failure while copying ends as a notice with its reason instead of leaving the method
        // as an exception.
        MensajeAviso(QStringLiteral("¡Error! Motivo: ") + QString::fromUtf8(E.what()));
        return;
    }
    // Set after each load, when the fields exist, and skipped for a field that is not found. It
    // changes only the text shown: sorting goes by the field's value.
    for (const char *campo : {"Fecha", "FechaUltimaVisita", "FechaProximaVisita"})
        if (TField *f = ClientDataSet1->FindField(QLatin1String(campo)))
            f->SetDisplayFormat(QStringLiteral("dd/mm/yyyy"));
    DataSource1->SetDataSet(ClientDataSet1);
    // Relies on the copy being active by now, since OrdenacionClick on an inactive copy would call
    // this method again.
    OrdenacionClick(this);
}

// With nothing loaded yet, choosing an order acts as applying the ranges. That load ends by coming
// back here with the copy active, so the sort is done then and the first call just returns.
void TfOCLICVIS::OrdenacionClick(TComponent *)
{
    if (!ClientDataSet1->Active()) {
        AplicarRangoVisitas();
        return;
    }
    // The later fields break ties: two visits of customer 40 on the same day are ordered by
    // NumeroVisita. A new option needs its radio button in the constructor and its row here.
    const struct
    {
        TRadioButton *Boton;
        const char *Nombre, *Campos;
    } opciones[] = {{PorCliente, "PorCliente", "CodigoCliente;Fecha;NumeroVisita"},
                    {PorFechaVisita, "PorFechaVisita", "Fecha;NumeroVisita"},
                    {PorNumeroVisita, "PorNumeroVisita", "NumeroVisita"},
                    {PorAgente, "PorAgente", "CodigoAgente;Fecha;NumeroVisita"}};
    for (const auto &o : opciones)
        if (o.Boton->Checked())
            Ordenacion.OrdenarPorOpcion(*ClientDataSet1, QString::fromLatin1(o.Nombre), QString::fromLatin1(o.Campos));
}

// NumeroVisita is passed as the tie-break here too. A column without a field, or a click before
// the first load, does nothing.
void TfOCLICVIS::DBGrid1TitleClick(TColumn *Column)
{
    if (Column && Column->Field() && ClientDataSet1->Active())
        Ordenacion.OrdenarPorTitulo(*ClientDataSet1, Column->Field()->FieldName(), QStringLiteral(";NumeroVisita"));
}

// The present selection is handed in and replaced by the returned one. The rows on screen do not
// change until the ranges are applied again.
void TfOCLICVIS::pbRangoGruposAnalisisClick(TComponent *)
{
    if (ModuloDatos)
        GruposAnalisisSeleccionados =
            ModuloDatos->SeleccionGruposAnalisis(QStringLiteral("Cliente,Agente"), GruposAnalisisSeleccionados);
}

void TfOCLICVIS::pbAccederA_IntroduccionVisitaClick(TComponent *)
{
    // The order of the tests matters: the copy must be active before it is asked whether it is
    // empty, and ModuloDatos must exist before the user's permission is asked of it.
    if (!ClientDataSet1->Active() || ClientDataSet1->IsEmpty() || !ModuloDatos ||
        !ModuloDatos->AccesoProgramaAutorizado(SesionAplicacion.CodigoUsuario,
                                               QStringLiteral("Introducción de Visitas")))
        return;
    const int numero = ClientDataSet1->FieldByName(QStringLiteral("NumeroVisita"))->AsInteger();
    // LlamarPrograma hands the form back through this pointer. If it stays null or is of another
    // class, the cast gives null and the method ends without touching it.
    TForm *entrada = nullptr;
    LlamarPrograma(ClaseFormRegistrada(QStringLiteral("fOCLIVISI")), entrada, QStringLiteral("fOCLIVISI"));
    auto *visitas = dynamic_cast<TfOCLIVISI *>(entrada);
    if (!visitas)
        return;
    // The copy can be older than the table. A visit deleted since the load is not found, and the
    // entry form is closed instead of staying on some other visit.
    if (!visitas->Table1->FindKey({numero}))
        visitas->Close();
}

// Goes through FormClose, so the grid layout is saved this way as well.
void TfOCLICVIS::pbSalirClick(TComponent *)
{
    Close();
}

} // namespace qvn
