#include "Genevdet.h"

#include "GanchosListas.h"
#include "UtilidadesDialogos.h"

#include <genew/core/ServicioSQL.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNDataSource.h>
#include <genew/db/QVNQuery.h>
#include <genew/db/QVNTable.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/dialogs/ServiciosFormularios.h>
#include <genew/forms/ItemsFiltroValor.h>
#include <genew/forms/MarcoFormularios.h>
#include <genew/forms/PlantillasControles.h>
#include <genew/servicios/FiltroValor.h>
#include <genew/servicios/ServiciosRejilla.h>
#include <platform/rtl/Formatting.h>
#include <platform/ui/Application.h>

#include <QGuiApplication>
#include <QScreen>

namespace qvn {

const TMetaClass &TfGENEVDET::StaticMetaClass()
{
    static const TMetaClass meta =
        TMetaClass(QStringLiteral("TfGENEVDET"), &TForm::StaticMetaClass())
            .Method(QStringLiteral("FormShow"), &TfGENEVDET::FormShow)
            .Method(QStringLiteral("FormActivate"), &TfGENEVDET::FormActivate)
            .Method(QStringLiteral("FormResize"), &TfGENEVDET::FormResize)
            .Method(QStringLiteral("FiltrarRegistrosporValorClick"), &TfGENEVDET::FiltrarRegistrosporValorClick)
            .Method(QStringLiteral("CancelarFiltros1Click"), &TfGENEVDET::CancelarFiltros1Click)
            .Method(QStringLiteral("ListadoProgramable1Click"), &TfGENEVDET::ListadoProgramable1Click)
            .Method(QStringLiteral("BuscarDatosDBEdit"), &TfGENEVDET::BuscarDatosDBEdit);
    return meta;
}

TfGENEVDET::TfGENEVDET(TComponent *AOwner) : TForm(AOwner, QStringLiteral("fGENEVDET"))
{
    SetClientSize(600, 360);
    SetKeyPreview(true);
    SetFormStyle(TFormStyle::fsStayOnTop);
    PanelControl = Add<TPanel>(this, QStringLiteral("PanelControl"), TAlign::alBottom, [](TPanel &p) {
        p.SetHeight(28);
        p.SetBevelOuter(TBevelCut::bvNone);
    });
    pbSalir = Add<TButton>(PanelControl, QStringLiteral("pbSalir"), {262, 2, 75, 25}, [](TButton &b) {
        b.SetCaption(QStringLiteral("&Salir"));
        b.SetHint(QStringLiteral("Salir"));
        b.SetModalResult(mrOk);
    });
    PanelTotales = Add<TPanel>(this, QStringLiteral("PanelTotales"), TAlign::alBottom, [](TPanel &p) {
        p.SetHeight(20);
        p.SetBevelOuter(TBevelCut::bvNone);
        p.SetVisible(false);
    });
    Panel1 = Add<TPanel>(this, QStringLiteral("Panel1"), TAlign::alClient,
                         [](TPanel &p) { p.SetBevelOuter(TBevelCut::bvNone); });
    DataSource1 = Add<TQVNDataSource>(QStringLiteral("DataSource1"));
    TablaDetalle = Add<TQVNTable>(QStringLiteral("TablaDetalle"));
    TablaDetalle->SetDatabaseName(AliasDatabase);
    QueryDetalle = Add<TQVNQuery>(QStringLiteral("QueryDetalle"));
    QueryDetalle->SetDatabaseName(AliasDatabase);
    DataSource1->SetDataSet(TablaDetalle);
    DBGrid1 = Add<TQVNDBGrid>(Panel1, QStringLiteral("DBGrid1"), TAlign::alClient, [](TQVNDBGrid &g) {
        g.SetOptions(dgTitles | dgIndicator | dgColumnResize | dgColLines | dgRowLines | dgTabs | dgTitleClick);
        g.SetReadOnly(true);
    });
    DBGrid1->SetDataSource(DataSource1);
    PopupMenu1 = Add<TPopupMenu>(QStringLiteral("PopupMenu1"));
    auto item = [this](const QString &Nombre, const QString &Caption) {
        auto *m = Add<TMenuItem>(Nombre);
        m->SetCaption(Caption);
        PopupMenu1->Add(m);
        return m;
    };
    const TItemsFiltroValor porValor = AgregarItemsFiltroValor(
        *this, *PopupMenu1, [this](TComponent *Sender) { FiltrarRegistrosporValorClick(Sender); },
        {.Igual = QStringLiteral("Igual")});
    FiltrarIgual1 = porValor.IgualA;
    FiltrarDesde1 = porValor.Desde;
    FiltrarHasta1 = porValor.Hasta;
    item(QStringLiteral("N1"), QStringLiteral("-"));
    CancelarFiltros1 = item(QStringLiteral("CancelarFiltros1"), QStringLiteral("&Cancelar Filtros"));
    CancelarFiltros1->SetOnClick([this](TComponent *Sender) { CancelarFiltros1Click(Sender); });
    item(QStringLiteral("N2"), QStringLiteral("-"));
    ListadoProgramable1 = item(QStringLiteral("ListadoProgramable1"), QStringLiteral("Listado Programable..."));
    ListadoProgramable1->SetOnClick([this](TComponent *Sender) { ListadoProgramable1Click(Sender); });
    DBGrid1->SetPopupMenu(PopupMenu1);
    SetOnShow([this](TComponent *Sender) { FormShow(Sender); });
    SetOnActivate([this](TComponent *Sender) { FormActivate(Sender); });
    SetOnResize([this](TComponent *Sender) { FormResize(Sender); });
    SetOnKeyDown([this](TComponent *, Word &Key, TShiftState Shift) {
        ServiciosFormularios().FormKeyDownStandard(*this, Key, Shift);
    });
    SetOnKeyPress([this](TComponent *, QChar &Key) { ServiciosFormularios().FormKeyPressStandard(*this, Key); });
    SetOnClose([](TComponent *, TCloseAction &Action) { Action = TCloseAction::caFree; });
}

void TfGENEVDET::FormShow(TComponent *)
{
    IServiciosFormularios &servicios = ServiciosFormularios();
    int ancho = 41;
    for (int i = 0; i < DBGrid1->Columns().Count(); ++i)
        if (DBGrid1->Columns().Items(i)->Visible())
            ancho += DBGrid1->Columns().Items(i)->Width() + 1;
    const QScreen *pantalla = QGuiApplication::primaryScreen();
    const QRect zona = pantalla ? pantalla->availableGeometry() : QRect(0, 0, 1024, 768);
    resize(std::min(ancho, zona.width() - 41), height());
    int izquierda = zona.left() + (zona.width() - width()) / 2;
    if (const TForm *principal = Application().MainForm(); principal && principal != this)
        izquierda = principal->x() + (principal->width() - width()) / 2 + servicios.DesplazamientoMenuLateral();
    move(izquierda, zona.top() + (zona.height() - height()) / 2);
    if (TDataSet *datos = DataSource1->DataSet(); datos && datos->Active()) {
        TCursorGuard reloj;
        for (TField *campo : datos->FieldList()) {
            const TFieldType tipo = campo->DataType();
            if (tipo == TFieldType::ftFloat || tipo == TFieldType::ftBCD || tipo == TFieldType::ftCurrency ||
                tipo == TFieldType::ftFMTBcd) {
                campo->SetDisplayFormat(ReasignaPlantilla(campo->FieldName()));
                campo->SetAlignment(TAlignment::taRightJustify);
            } else if (EsCampoHora(campo)) {
                campo->SetDisplayFormat(QStringLiteral("hh:nn:ss"));
            }
        }
    }
    servicios.ConfigurarAspecto(*this);
    CalcularTotalesDetalle();
    servicios.SetInternacionalizacion(*this);
}

void TfGENEVDET::FormActivate(TComponent *)
{
    if (const TForm *principal = Application().MainForm(); principal && principal != this)
        move(principal->x() + (principal->width() - width()) / 2 + ServiciosFormularios().DesplazamientoMenuLateral(),
             y());
}

void TfGENEVDET::FormResize(TComponent *)
{
    pbSalir->move((PanelControl->width() - pbSalir->width()) / 2, pbSalir->y());
}

void TfGENEVDET::CalcularTotalesDetalle()
{
    TDataSet *datos = DataSource1->DataSet();
    if (CamposATotalizar.isEmpty() || !datos || !datos->Active())
        return;
    PanelTotales->SetVisible(true);
    QString texto;
    datos->DisableControls();
    for (const QString &nombre : CamposATotalizar.split(QLatin1Char(';'))) {
        if (nombre.isEmpty())
            break;
        if (!texto.isEmpty())
            texto += QStringLiteral(", ");
        texto += QStringLiteral("Total ") + nombre + QStringLiteral(": ") +
                 DisplayFloat(ReasignaPlantilla(nombre), TotalColumna(*datos, nombre)) + QStringLiteral("  ");
    }
    datos->EnableControls();
    PanelTotales->SetCaption(texto);
}

void TfGENEVDET::FiltrarRegistrosporValorClick(TComponent *Sender)
{
    if (qvn::FiltrarRegistrosporValorClick(Sender, DBGrid1))
        CalcularTotalesDetalle();
}

void TfGENEVDET::CancelarFiltros1Click(TComponent *)
{
    if (TDataSet *datos = DataSource1->DataSet()) {
        try {
            datos->SetFilter({});
            datos->SetFiltered(false);
        } catch (const std::exception &) {
        }
    }
    CalcularTotalesDetalle();
}

void TfGENEVDET::ListadoProgramable1Click(TComponent *)
{
    if (const auto &listado = GanchosListas().ListadoProgramableDataSet)
        listado(DataSource1->DataSet(), Name(), {});
}

void VerDetalleConsulta(const QString &Titulo, const QString &Sentencia, const QString &Columnas,
                        const QString &CamposTotalizadores)
{
    auto form = std::make_unique<TfGENEVDET>(nullptr);
    form->CamposATotalizar = CamposTotalizadores;
    form->SetCaption(Titulo);
    form->DBGrid1->Columns().Clear();
    AgregarColumnasDBGrid(Columnas, form->DBGrid1);
    form->QueryDetalle->SetSQL(Sentencia);
    bool abierta = false;
    try {
        abierta = EjecutarQuery(*form->QueryDetalle, QStringLiteral("Open,Silencio"));
    } catch (const std::exception &) {
        abierta = false;
    }
    if (!abierta) {
        MensajeAviso(QStringLiteral("¡Imposible ejecutar la sentencia SQL!"));
        return;
    }
    form->DataSource1->SetDataSet(form->QueryDetalle);
    form->ShowModal();
}

} // namespace qvn
