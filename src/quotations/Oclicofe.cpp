#include "Oclicofe.h"

#include "Oclimodu.h"
#include "Ocliofer.h"
#include "TotalesOferta.h"

#include <genew/core/ServicioSQL.h>
#include <genew/data/Funciones.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNDataSource.h>
#include <genew/db/QVNQuery.h>
#include <genew/db/QVNTable.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/dialogs/ServiciosFormularios.h>
#include <genew/forms/ConfiguracionRejillas.h>
#include <genew/forms/DibujoEstandar.h>
#include <genew/forms/ItemsFiltroValor.h>
#include <genew/forms/Lanzador.h>
#include <genew/listados/ListadosModulo.h>
#include <genew/lists/Genevdet.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/modulo/SesionAplicacion.h>
#include <genew/search/Genefilt.h>
#include <genew/servicios/FiltroValor.h>
#include <genew/servicios/RutinasServicio.h>
#include <genew/servicios/ServiciosRejilla.h>
#include <platform/data/ClientDataSet.h>
#include <platform/data/Field.h>
#include <platform/data/Parameters.h>
#include <platform/os/Clock.h>
#include <platform/rtl/Formatting.h>
#include <platform/rtl/ScopeGuard.h>
#include <platform/ui/Menus.h>
#include <platform/ui/StdCtrls.h>
#include <platform/ui/VirtualKeys.h>

#include <QApplication>

namespace qvn {

namespace {

const QString ColumnasOfertas = QStringLiteral(
    "N.Oferta,NumeroOferta,60\nRev.,OfertaConRevisiones,30\nF.Oferta,FechaOferta,75\nF.Solicitud,FechaSolicitud,75\n"
    "Cliente,CodigoCliente,55\nNombre,Nombre,180\nMon,AbreviaturaMoneda,40\nB.Imponible,BaseImponible,85\n"
    "Total Oferta,TotalOferta,85\nSu Referencia,SuReferencia,110\nEstado Global,EstadoGlobal,80\n"
    "T.Embalaje,TipoEmbalaje,80\nP.Neto,PesoNeto,60\nN.Bultos,NumeroBultos,60\nP.Bruto,PesoBruto,60\n"
    "N.Oferta Origen,NumeroOfertaOrigen,95");

// The columns of one quotation row, from the header and the totals function.
QString ColumnasSentencia(const QString &Opciones, const QString &Revisiones)
{
    return QStringLiteral(
               "SELECT O.NumeroOferta, O.FechaOferta, O.FechaSolicitud, O.CodigoCliente, O.Nombre, "
               "O.SuReferencia, O.CodigoMoneda, O.EstadoGlobal, O.TipoEmbalaje, O.PesoNeto, "
               "O.NumeroBultos, O.PesoBruto, O.NumeroOfertaOrigen, (SELECT M.Abreviatura FROM MONEDA M WHERE M.Codigo "
               "= O.CodigoMoneda) AS AbreviaturaMonedaOferta, "
               "dbo.fnZembro_CalculaTotalesOferta(O.NumeroOferta, :") +
           Opciones + QStringLiteral(") AS TotalesOferta, ") + Revisiones +
           QStringLiteral(" AS Revisiones FROM OFERTA O");
}

} // namespace

const TMetaClass &TfOCLICOFE::StaticMetaClass()
{
    static const TMetaClass meta = TMetaClass(QStringLiteral("TfOCLICOFE"), &TForm::StaticMetaClass())
                                       .Method(QStringLiteral("FormCreate"), &TfOCLICOFE::FormCreate)
                                       .Method(QStringLiteral("pbAplicarClick"), &TfOCLICOFE::pbAplicarClick)
                                       .Method(QStringLiteral("AplicarRango"), &TfOCLICOFE::AplicarRango)
                                       .Method(QStringLiteral("OrdenacionClick"), &TfOCLICOFE::OrdenacionClick)
                                       .Method(QStringLiteral("SituacionClick"), &TfOCLICOFE::SituacionClick)
                                       .Method(QStringLiteral("pbTotalesClick"), &TfOCLICOFE::pbTotalesClick)
                                       .Method(QStringLiteral("pbSalirClick"), &TfOCLICOFE::pbSalirClick);
    return meta;
}

TfOCLICOFE::TfOCLICOFE(TComponent *AOwner) : TForm(AOwner)
{
    SetName(QStringLiteral("fOCLICOFE"));
    SetCaption(QStringLiteral("Consulta de Ofertas a Cliente"));
    SetClientSize(900, 540);

    PanelFiltro = Add<TPanel>(this, QStringLiteral("PanelFiltro"), TAlign::alTop, [](TPanel &p) { p.SetHeight(120); });
    const auto caja = [&](const char *Nombre, const char *Titulo, int x, int y, const char *Texto) {
        if (Titulo)
            Add<TLabel>(PanelFiltro, QStringLiteral("Label") + QString::fromLatin1(Nombre).mid(9),
                        TBounds{x - 94, y + 3, 92, 17}, [Titulo](TLabel &l) {
                            l.SetCaption(QString::fromUtf8(Titulo));
                            l.SetAlignment(Qt::AlignRight | Qt::AlignVCenter);
                        });
        return Add<TEdit>(PanelFiltro, QString::fromLatin1(Nombre), TBounds{x, y, 84, 23},
                          [Texto](TEdit &e) { e.SetText(QString::fromLatin1(Texto)); });
    };
    EditDesdeCliente = caja("EditDesdeCliente", "Cliente", 100, 6, "0");
    EditHastaCliente = caja("EditHastaCliente", nullptr, 188, 6, "999999999");
    EditDesdeOferta = caja("EditDesdeOferta", "Nº Oferta", 100, 34, "0");
    EditHastaOferta = caja("EditHastaOferta", nullptr, 188, 34, "999999999");
    EditDesdeFOferta = caja("EditDesdeFOferta", "Fecha Oferta", 390, 6, "");
    EditHastaFOferta = caja("EditHastaFOferta", nullptr, 478, 6, "");
    EditDesdeFSolicitud = caja("EditDesdeFSolicitud", "F.Solicitud", 390, 34, "");
    EditHastaFSolicitud = caja("EditHastaFSolicitud", nullptr, 478, 34, "");
    EditDesdeCliente->SetOnExit([this](TComponent *) {
        if (EditDesdeCliente->Text().trimmed() != u"0")
            EditHastaCliente->SetText(EditDesdeCliente->Text());
    });
    pbRangoGruposAnalisis = Add<TButton>(PanelFiltro, QStringLiteral("pbRangoGruposAnalisis"), TBounds{580, 6, 190, 25},
                                         [this](TButton &b) {
                                             b.SetCaption(QStringLiteral("Desde-Hasta Grupo de Análisis"));
                                             b.SetOnClick([this](TComponent *S) { pbRangoGruposAnalisisClick(S); });
                                         });
    const auto radio = [&](const char *Nombre, const char *Titulo, int x) {
        return Add<TRadioButton>(PanelFiltro, QString::fromLatin1(Nombre), TBounds{x, 64, 140, 21},
                                 [this, Titulo](TRadioButton &r) {
                                     r.SetCaption(QString::fromUtf8(Titulo));
                                     r.SetOnClick([this](TComponent *Sender) { OrdenacionClick(Sender); });
                                 });
    };
    PorCliente = radio("PorCliente", "Por Cliente", 10);
    PorFechaOferta = radio("PorFechaOferta", "Por Fecha Oferta", 150);
    PorNumeroOferta = radio("PorNumeroOferta", "Por Nº Oferta", 290);
    PorFechaSolicitud = radio("PorFechaSolicitud", "Por Fecha Solicitud", 430);
    PorCliente->SetChecked(true);
    const auto casilla = [&](const char *Nombre, const char *Titulo, int x, bool Marcada) {
        return Add<TCheckBox>(PanelFiltro, QString::fromLatin1(Nombre), TBounds{x, 92, 150, 21},
                              [this, Titulo, Marcada](TCheckBox &c) {
                                  c.SetCaption(QString::fromUtf8(Titulo));
                                  c.SetChecked(Marcada);
                                  c.SetOnClick([this](TComponent *Sender) { SituacionClick(Sender); });
                              });
    };
    Solicitadas = casilla("Solicitadas", "Solicitadas", 10, true);
    Ofertadas = casilla("Ofertadas", "Ofertadas", 130, true);
    Sustituidas = casilla("Sustituidas", "Sustituidas", 250, false);
    Resueltas = casilla("Resueltas", "Resueltas", 370, false);
    ValoracionEnMonedaBase = Add<TCheckBox>(PanelFiltro, QStringLiteral("ValoracionEnMonedaBase"),
                                            TBounds{520, 92, 220, 21}, [](TCheckBox &c) {
                                                c.SetCaption(QStringLiteral("Valoración en Moneda Base"));
                                                c.SetChecked(true);
                                            });

    auto *control =
        Add<TPanel>(this, QStringLiteral("PanelControl"), TAlign::alBottom, [](TPanel &p) { p.SetHeight(33); });
    pbTotales = Add<TSpeedButton>(control, QStringLiteral("pbTotales"), TBounds{4, 4, 60, 25}, [this](TSpeedButton &b) {
        b.SetCaption(QStringLiteral("Totales"));
        b.SetHint(QStringLiteral("Activar/Desactivar Totales"));
        b.setCheckable(true);
        b.SetOnClick([this](TComponent *Sender) { pbTotalesClick(Sender); });
    });
    const auto boton = [&](const char *Nombre, const char *Titulo, const char *Ayuda, int x,
                           void (TfOCLICOFE::*Manejador)(TComponent *)) {
        return Add<TButton>(control, QString::fromLatin1(Nombre), TBounds{x, 4, 80, 25}, [&](TButton &b) {
            b.SetCaption(QString::fromUtf8(Titulo));
            b.SetHint(QString::fromUtf8(Ayuda));
            b.SetOnClick([this, Manejador](TComponent *Sender) { (this->*Manejador)(Sender); });
        });
    };
    pbAplicar = boton("pbAplicar", "&Aplicar", "Aplicar el rango seleccionado", 68, &TfOCLICOFE::pbAplicarClick);
    pbAccederA_IntroduccionOfertas =
        boton("pbAccederA_IntroduccionOfertas", "&Oferta", "Acceso a la Introducción de Ofertas", 152,
              &TfOCLICOFE::pbAccederA_IntroduccionOfertasClick);
    pbImprimir = boton("pbImprimir", "&Imprimir", "Listado Programable de la consulta actual", 236,
                       &TfOCLICOFE::pbImprimirClick);
    pbSalir = boton("pbSalir", "&Salir", "&Salir", 320, &TfOCLICOFE::pbSalirClick);
    const auto total = [&](const char *Nombre, const char *Titulo, int x) {
        Add<TLabel>(control, QStringLiteral("Label") + QString::fromLatin1(Nombre).mid(4), TBounds{x, 8, 116, 17},
                    [Titulo](TLabel &l) {
                        l.SetCaption(QString::fromUtf8(Titulo));
                        l.SetAlignment(Qt::AlignRight | Qt::AlignVCenter);
                    });
        return Add<TLabel>(control, QString::fromLatin1(Nombre), TBounds{x + 120, 5, 110, 23}, [](TLabel &l) {
            l.SetAlignment(Qt::AlignRight | Qt::AlignVCenter);
            l.setFrameStyle(QFrame::Panel | QFrame::Sunken);
        });
    };
    EditTotalBaseImponible = total("EditTotalBaseImponible", "Total B.Imponible", 404);
    EditTotalTotalOferta = total("EditTotalTotalOferta", "Total Ofertas", 650);

    Oferta = Add<TQVNQuery>(QStringLiteral("Oferta"));
    Oferta->SetDatabaseName(AliasDatabase);
    ClientDataSet1 = Add<TClientDataSet>(QStringLiteral("ClientDataSet1"));
    // The row's columns, then what is worked out from them.
    struct TCampo
    {
        const char *Nombre;
        TFieldType Tipo;
        int Longitud;
        TFieldKind Clase;
    };
    const TCampo campos[] = {
        {"NumeroOferta", TFieldType::ftInteger, 0, TFieldKind::fkData},
        {"FechaOferta", TFieldType::ftDateTime, 0, TFieldKind::fkData},
        {"FechaSolicitud", TFieldType::ftDateTime, 0, TFieldKind::fkData},
        {"CodigoCliente", TFieldType::ftInteger, 0, TFieldKind::fkData},
        {"Nombre", TFieldType::ftString, 40, TFieldKind::fkData},
        {"SuReferencia", TFieldType::ftString, 40, TFieldKind::fkData},
        {"CodigoMoneda", TFieldType::ftSmallint, 0, TFieldKind::fkData},
        {"EstadoGlobal", TFieldType::ftString, 10, TFieldKind::fkData},
        {"TipoEmbalaje", TFieldType::ftString, 30, TFieldKind::fkData},
        {"PesoNeto", TFieldType::ftFloat, 0, TFieldKind::fkData},
        {"NumeroBultos", TFieldType::ftFloat, 0, TFieldKind::fkData},
        {"PesoBruto", TFieldType::ftFloat, 0, TFieldKind::fkData},
        {"NumeroOfertaOrigen", TFieldType::ftInteger, 0, TFieldKind::fkData},
        {"TotalesOferta", TFieldType::ftMemo, 10, TFieldKind::fkData},
        {"Revisiones", TFieldType::ftInteger, 0, TFieldKind::fkData},
        {"AbreviaturaMonedaOferta", TFieldType::ftString, 5, TFieldKind::fkData},
        {"BaseImponible", TFieldType::ftFloat, 0, TFieldKind::fkCalculated},
        {"TotalOferta", TFieldType::ftFloat, 0, TFieldKind::fkCalculated},
        {"AbreviaturaMoneda", TFieldType::ftString, 5, TFieldKind::fkCalculated},
        {"OfertaConRevisiones", TFieldType::ftString, 1, TFieldKind::fkCalculated},
    };
    for (const TCampo &c : campos) {
        auto *f = new TField(this, ClientDataSet1, QString::fromLatin1(c.Nombre), c.Tipo, c.Longitud, c.Clase);
        if (c.Tipo == TFieldType::ftFloat)
            f->SetDisplayFormat(QStringLiteral("#,###.##"));
        else if (c.Tipo == TFieldType::ftDateTime)
            f->SetDisplayFormat(QStringLiteral("dd/mm/yyyy"));
    }
    ClientDataSet1->SetOnCalcFields([this](TDataSet *DataSet) { ClientDataSet1CalcFields(DataSet); });
    ClientDataSet1->SetOnFilterRecord([this](TDataSet *DataSet, bool &Accept) {
        const QString estado = DataSet->FieldByName(QStringLiteral("EstadoGlobal"))->AsString();
        Accept = (estado == EstadoOferta::Solicitada && Solicitadas->Checked()) ||
                 (estado == EstadoOferta::Ofertada && Ofertadas->Checked()) ||
                 (estado == EstadoOferta::Sustituida && Sustituidas->Checked()) ||
                 (estado == EstadoOferta::Resuelta && Resueltas->Checked());
    });
    DataSource1 = Add<TQVNDataSource>(QStringLiteral("DataSource1"));
    DBGrid1 = Add<TQVNDBGrid>(this, QStringLiteral("DBGrid1"), TAlign::alClient, [](TQVNDBGrid &g) {
        g.SetOptions(dgTitles | dgIndicator | dgColumnResize | dgColLines | dgRowLines | dgTabs | dgRowSelect |
                     dgAlwaysShowSelection);
        g.SetReadOnly(true);
    });
    AgregarColumnasDBGrid(ColumnasOfertas, DBGrid1);
    AnchoMinimoTitulos(DBGrid1);
    DBGrid1->SetOnDrawColumnCell(
        [this](TComponent *Sender, const QRect &Rect, int DataCol, TColumn *Column, TGridDrawState State) {
            DBGrid1DrawColumnCell(Sender, Rect, DataCol, Column, State);
        });
    DBGrid1->SetOnTitleClick([this](TColumn *Column) { DBGrid1TitleClick(Column); });
    DBGrid1->SetDataSource(DataSource1);

    PopupMenu1 = Add<TPopupMenu>(QStringLiteral("PopupMenu1"));
    const auto item = [this](const char *Nombre, const char *Texto, std::function<void(TComponent *)> Click) {
        auto *m = Add<TMenuItem>(QString::fromLatin1(Nombre));
        m->SetCaption(QString::fromUtf8(Texto));
        m->SetOnClick(std::move(Click));
        PopupMenu1->Add(m);
        return m;
    };
    item("FiltrarRegistros1", "&Filtrar Registros...", [this](TComponent *S) { FiltrarRegistros1Click(S); });
    AgregarItemsFiltroValor(*this, *PopupMenu1, [this](TComponent *S) { FiltrarRegistrosporValorClick(S); },
                            {.Atajos = true});
    item("CancelarFiltros1", "&Cancelar Filtros", [this](TComponent *S) { CancelarFiltros1Click(S); });
    item("VerDetalledeOferta", "&Ver Detalle de Oferta", [this](TComponent *S) { VerDetalledeOfertaClick(S); });
    item("VerRevisionesdeOferta", "Ver Historial de Revisiones de la Oferta",
         [this](TComponent *S) { VerRevisionesdeOfertaClick(S); });
    item("RestaurarConfiguracinOriginalRejilla1", "&Restaurar Configuración Original Rejilla",
         [this](TComponent *S) { RestaurarConfiguracinOriginalRejilla1Click(S); });
    DBGrid1->SetPopupMenu(PopupMenu1);

    SetOnCreate([this](TComponent *Sender) { FormCreate(Sender); });
    SetOnClose([this](TComponent *Sender, TCloseAction &Action) { FormClose(Sender, Action); });
    SetOnKeyDown([this](TComponent *Sender, Word &Key, TShiftState Shift) { FormKeyDown(Sender, Key, Shift); });
}

void TfOCLICOFE::FormCreate(TComponent *)
{
    const QString anio = QString::number(Clock::Today().year());
    for (TEdit *desde : {EditDesdeFOferta, EditDesdeFSolicitud})
        desde->SetText(QStringLiteral("01/01/") + anio);
    for (TEdit *hasta : {EditHastaFOferta, EditHastaFSolicitud})
        hasta->SetText(QStringLiteral("31/12/") + anio);
    AplicarConfiguracionGrid(Name(), DBGrid1);
    GruposAnalisisSeleccionados.clear();
    VerSoloRevisionesOferta = false;
    EditDesdeCliente->setFocus();
}

void TfOCLICOFE::FormClose(TComponent *, TCloseAction &Action)
{
    Oferta->Close();
    ClientDataSet1->Close();
    GuardarConfiguracionGrid(Name(), DBGrid1);
    Action = TCloseAction::caFree;
}

void TfOCLICOFE::FormKeyDown(TComponent *, Word &Key, TShiftState Shift)
{
    if (Key == vk::VK_F9) {
        Key = 0;
        pbAplicarClick(this);
        return;
    }
    if (ActiveControl() == DBGrid1 && AtajoMenuEmergente(*PopupMenu1, Key, Shift))
        return;
    ServiciosFormularios().FormKeyDownStandard(*this, Key, Shift);
}

bool TfOCLICOFE::ValidarRangosConsulta()
{
    const std::pair<TEdit *, const char *> fechas[] = {
        {EditDesdeFOferta, "Desde Fecha Oferta"},
        {EditHastaFOferta, "Hasta Fecha Oferta"},
        {EditDesdeFSolicitud, "Desde Fecha Solicitud"},
        {EditHastaFSolicitud, "Hasta Fecha Solicitud"},
    };
    const std::pair<TEdit *, const char *> enteros[] = {
        {EditDesdeCliente, "Desde Cliente"},
        {EditHastaCliente, "Hasta Cliente"},
        {EditDesdeOferta, "Desde Nº Oferta"},
        {EditHastaOferta, "Hasta Nº Oferta"},
    };
    bool ok = std::all_of(std::begin(fechas), std::end(fechas),
                          [](const auto &f) { return EsFechaValida(f.first->Text(), QString::fromUtf8(f.second)); }) &&
              std::all_of(std::begin(enteros), std::end(enteros),
                          [](const auto &e) { return EsEnteroValido(e.first->Text(), QString::fromUtf8(e.second)); });
    if (!Solicitadas->Checked() && !Ofertadas->Checked() && !Sustituidas->Checked() && !Resueltas->Checked()) {
        MensajeAviso(QStringLiteral("¡Debe seleccionar al menos una Situación!"));
        ok = false;
    }
    return ok;
}

void TfOCLICOFE::pbAplicarClick(TComponent *)
{
    AplicarRango();
}

void TfOCLICOFE::AplicarRango()
{
    if (!ValidarRangosConsulta())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    DataSource1->SetDataSet(nullptr);
    ClientDataSet1->Close();
    ClientDataSet1->SetIndexName({});
    Oferta->Close();
    const auto fin = OnScopeExit([this] {
        Oferta->Close();
        DataSource1->SetDataSet(ClientDataSet1);
        if (ClientDataSet1->Active())
            OrdenacionClick(this);
        CalcularTotalesConsulta();
        QApplication::restoreOverrideCursor();
    });
    QString join, where;
    if (ModuloDatos && !GruposAnalisisSeleccionados.isEmpty())
        ModuloDatos->AsignaCondicionesSQLGA(GruposAnalisisSeleccionados, QStringLiteral("CLIENTE=O.CodigoCliente"),
                                            join, where);
    QString sentencia =
        ColumnasSentencia(QStringLiteral("Opciones"), QStringLiteral("(SELECT COUNT(NumeroOferta) FROM OFERTA WHERE "
                                                                     "NumeroOfertaOrigen = O.NumeroOferta)")) +
        join +
        QStringLiteral(" WHERE O.NumeroOferta >= :DesdeOferta AND O.NumeroOferta <= :HastaOferta AND O.CodigoCliente "
                       ">= :DesdeCliente AND O.CodigoCliente <= :HastaCliente AND O.FechaOferta >= :DesdeFOferta AND "
                       "O.FechaOferta <= :HastaFOferta AND O.FechaSolicitud >= :DesdeFSolicitud AND O.FechaSolicitud "
                       "<= :HastaFSolicitud");
    if (!where.isEmpty())
        sentencia += QStringLiteral(" AND ") + where;
    // The history adds the origin's revisions, whatever their dates and customers.
    if (VerSoloRevisionesOferta)
        sentencia += QStringLiteral(" UNION ") +
                     ColumnasSentencia(QStringLiteral("OpcionesRevisiones"), QStringLiteral("0")) +
                     QStringLiteral(" WHERE O.NumeroOfertaOrigen = :Origen");
    const QString opciones = ValoracionEnMonedaBase->Checked() ? QStringLiteral("EnMonedaBase") : QString();
    const auto entero = [](const TEdit *Edit) { return Edit->Text().trimmed().toLongLong(); };
    const auto fecha = [](const TEdit *Edit) { return TextoAFechaHora(Edit->Text()).ToQDateTime(); };
    Oferta->SetSQL(sentencia);
    const QList<QPair<QString, QVariant>> valores = {
        {QStringLiteral("Opciones"), opciones},
        {QStringLiteral("DesdeOferta"), entero(EditDesdeOferta)},
        {QStringLiteral("HastaOferta"), entero(EditHastaOferta)},
        {QStringLiteral("DesdeCliente"), entero(EditDesdeCliente)},
        {QStringLiteral("HastaCliente"), entero(EditHastaCliente)},
        {QStringLiteral("DesdeFOferta"), fecha(EditDesdeFOferta)},
        {QStringLiteral("HastaFOferta"), fecha(EditHastaFOferta)},
        {QStringLiteral("DesdeFSolicitud"), fecha(EditDesdeFSolicitud)},
        {QStringLiteral("HastaFSolicitud"), fecha(EditHastaFSolicitud)},
    };
    for (const auto &[nombre, valor] : valores)
        Oferta->Parameters().ParamByName(nombre)->SetValue(valor);
    if (VerSoloRevisionesOferta) {
        Oferta->Parameters().ParamByName(QStringLiteral("OpcionesRevisiones"))->SetValue(opciones);
        Oferta->Parameters().ParamByName(QStringLiteral("Origen"))->SetValue(entero(EditDesdeOferta));
    }
    if (!EjecutarQuery(*Oferta, QStringLiteral("Open")))
        return;
    try {
        ClientDataSet1->SetFiltered(true);
        CargarCopiaConsulta(*Oferta, *ClientDataSet1);
    } catch (const std::exception &E) {
        ClientDataSet1->Close();
        MensajeAviso(QStringLiteral("¡Error! Motivo: ") + QString::fromUtf8(E.what()));
    }
}

void TfOCLICOFE::ClientDataSet1CalcFields(TDataSet *DataSet)
{
    const TTotalesOferta totales = LeerTotalesOferta(DataSet->FieldByName(QStringLiteral("TotalesOferta"))->AsString());
    DataSet->FieldByName(QStringLiteral("BaseImponible"))
        ->SetValue(QVariant::fromValue(RedondearImporte(totales.BaseImponible)));
    DataSet->FieldByName(QStringLiteral("TotalOferta"))
        ->SetValue(QVariant::fromValue(RedondearImporte(totales.TotalOferta)));
    DataSet->FieldByName(QStringLiteral("AbreviaturaMoneda"))
        ->SetValue(ValoracionEnMonedaBase->Checked()
                       ? SesionAplicacion.AbreviaturaMonedaBase
                       : DataSet->FieldByName(QStringLiteral("AbreviaturaMonedaOferta"))->AsString());
    const bool conRevisiones =
        !VerSoloRevisionesOferta && (DataSet->FieldByName(QStringLiteral("NumeroOfertaOrigen"))->AsInteger() != 0 ||
                                     DataSet->FieldByName(QStringLiteral("Revisiones"))->AsInteger() != 0);
    DataSet->FieldByName(QStringLiteral("OfertaConRevisiones"))
        ->SetValue(conRevisiones ? QStringLiteral("*") : QString());
}

void TfOCLICOFE::OrdenacionClick(TComponent *)
{
    if (!ClientDataSet1->Active()) {
        pbAplicarClick(this);
        return;
    }
    const struct
    {
        TRadioButton *Boton;
        const char *Nombre, *Campos;
    } opciones[] = {{PorCliente, "PorCliente", "CodigoCliente;FechaOferta;NumeroOferta"},
                    {PorFechaOferta, "PorFechaOferta", "FechaOferta;NumeroOferta"},
                    {PorFechaSolicitud, "PorFechaSolicitud", "FechaSolicitud;NumeroOferta"},
                    {PorNumeroOferta, "PorNumeroOferta", "NumeroOferta"}};
    for (const auto &o : opciones)
        if (o.Boton->Checked())
            Ordenacion.OrdenarPorOpcion(*ClientDataSet1, QString::fromLatin1(o.Nombre), QString::fromLatin1(o.Campos));
}

void TfOCLICOFE::SituacionClick(TComponent *)
{
    ValidarRangosConsulta();
    if (!ClientDataSet1->Active()) {
        AplicarRango();
        return;
    }
    ClientDataSet1->SetFiltered(false);
    ClientDataSet1->SetFiltered(true);
    CalcularTotalesConsulta();
}

void TfOCLICOFE::pbTotalesClick(TComponent *)
{
    AplicarRango();
}

void TfOCLICOFE::CalcularTotalesConsulta()
{
    Decimal base, total;
    if (pbTotales->Down() && ClientDataSet1->Active() && !ClientDataSet1->IsEmpty()) {
        ClientDataSet1->DisableControls();
        for (ClientDataSet1->First(); !ClientDataSet1->Eof(); ClientDataSet1->Next()) {
            base += ClientDataSet1->FieldByName(QStringLiteral("BaseImponible"))->AsCurrency();
            total += ClientDataSet1->FieldByName(QStringLiteral("TotalOferta"))->AsCurrency();
        }
        ClientDataSet1->First();
        ClientDataSet1->EnableControls();
    }
    const QString &mascara = SesionAplicacion.PlantillasNumericas[3];
    EditTotalBaseImponible->SetCaption(FormatFloat(mascara, base) + u' ');
    EditTotalTotalOferta->SetCaption(FormatFloat(mascara, total) + u' ');
}

void TfOCLICOFE::DBGrid1TitleClick(TColumn *Column)
{
    if (Column && Column->Field() && ClientDataSet1->Active() && !Column->Field()->Calculated())
        Ordenacion.OrdenarPorTitulo(*ClientDataSet1, Column->Field()->FieldName(), QStringLiteral(";NumeroOferta"));
}

void TfOCLICOFE::DBGrid1DrawColumnCell(TComponent *, const QRect &Rect, int DataCol, TColumn *Column,
                                       TGridDrawState State)
{
    if (!ClientDataSet1->Active() || ClientDataSet1->IsEmpty())
        return;
    const QString estado = ClientDataSet1->FieldByName(QStringLiteral("EstadoGlobal"))->AsString();
    TCanvas &lienzo = DBGrid1->Canvas();
    if (estado == EstadoOferta::Solicitada)
        lienzo.Font().SetColor(ColorMejorado(Qt::darkGreen));
    else if (estado == EstadoOferta::Resuelta)
        lienzo.Font().SetColor(ColorMejorado(Qt::red));
    else if (estado == EstadoOferta::Sustituida)
        lienzo.Font().SetColor(ColorMejorado(QColor(128, 0, 128)));
    DBGrid1->DefaultDrawColumnCell(Rect, DataCol, Column, State);
}

void TfOCLICOFE::FiltrarRegistros1Click(TComponent *)
{
    if (fGENEFILT)
        fGENEFILT->FiltrarRegistros(ClientDataSet1);
}

void TfOCLICOFE::FiltrarRegistrosporValorClick(TComponent *Sender)
{
    if (qvn::FiltrarRegistrosporValorClick(Sender, DBGrid1))
        AplicarRango();
}

void TfOCLICOFE::CancelarFiltros1Click(TComponent *)
{
    try {
        ClientDataSet1->SetFilter({});
        ClientDataSet1->SetFiltered(false);
    } catch (const std::exception &) {
    }
    AplicarRango();
}

void TfOCLICOFE::VerDetalledeOfertaClick(TComponent *)
{
    if (!ClientDataSet1->Active() || ClientDataSet1->IsEmpty())
        return;
    const QString numero = ClientDataSet1->FieldByName(QStringLiteral("NumeroOferta"))->AsString();
    VerDetalleConsulta(QStringLiteral("Detalle de la Oferta: ") + numero + QStringLiteral(" de Fecha: ") +
                           ClientDataSet1->FieldByName(QStringLiteral("FechaOferta"))->DisplayText(),
                       QStringLiteral("SELECT T1.Linea, T1.CodigoArticulo, T2.CodigoAlternativo, T1.Descripcion, "
                                      "T1.Cantidad, T1.Precio, T1.Importe, T1.Estado FROM LOFERTA T1 LEFT OUTER JOIN "
                                      "ARTICULO T2 ON T1.CodigoArticulo = T2.Codigo WHERE NumeroOferta = ") +
                           Entrecomillar(numero),
                       QStringLiteral("Lín,Linea,25\nArticulo,CodigoArticulo,75\nC.Alternativo,CodigoAlternativo,75\n"
                                      "Descripción,Descripcion,200\nCantidad,Cantidad,47\nPrecio,Precio,47\n"
                                      "Importe,Importe,64\nEstado,Estado,51"),
                       {});
}

void TfOCLICOFE::VerRevisionesdeOfertaClick(TComponent *)
{
    if (ClientDataSet1->Active() && !ClientDataSet1->IsEmpty() && MDOfertas)
        MDOfertas->VerHistorialRevisionesOferta(
            ClientDataSet1->FieldByName(QStringLiteral("NumeroOferta"))->AsInteger(), QStringLiteral("Tag1"));
}

void TfOCLICOFE::RestaurarConfiguracinOriginalRejilla1Click(TComponent *)
{
    EliminarConfiguracionGrid(Name(), DBGrid1);
}

void TfOCLICOFE::pbAccederA_IntroduccionOfertasClick(TComponent *)
{
    if (!ClientDataSet1->Active() || ClientDataSet1->IsEmpty() || !ModuloDatos ||
        !ModuloDatos->AccesoProgramaAutorizado(SesionAplicacion.CodigoUsuario,
                                               QStringLiteral("Introducción de Ofertas a Cliente")))
        return;
    const int numero = ClientDataSet1->FieldByName(QStringLiteral("NumeroOferta"))->AsInteger();
    TForm *entrada = nullptr;
    LlamarPrograma(ClaseFormRegistrada(QStringLiteral("fOCLIOFER")), entrada, QStringLiteral("fOCLIOFER"));
    auto *ofertas = dynamic_cast<TfOCLIOFER *>(entrada);
    if (ofertas && !ofertas->Table1->FindKey({numero}))
        ofertas->Close();
}

void TfOCLICOFE::pbRangoGruposAnalisisClick(TComponent *)
{
    if (ModuloDatos)
        GruposAnalisisSeleccionados =
            ModuloDatos->SeleccionGruposAnalisis(QStringLiteral("Cliente"), GruposAnalisisSeleccionados);
}

void TfOCLICOFE::pbImprimirClick(TComponent *)
{
    ListadoProgramableDataSet(ClientDataSet1, QStringLiteral("C.Ofertas"), QStringLiteral("Consulta de Ofertas"));
}

void TfOCLICOFE::pbSalirClick(TComponent *)
{
    Close();
}

void AbrirHistorialRevisionesOferta(const THistorialRevisiones &Historial)
{
    TForm *abierto = nullptr;
    LlamarPrograma(ClaseFormRegistrada(QStringLiteral("fOCLICOFE")), abierto, QStringLiteral("fOCLICOFE"),
                   Historial.Opciones);
    auto *consulta = dynamic_cast<TfOCLICOFE *>(abierto);
    if (!consulta)
        return;
    const QString origen = QString::number(Historial.NumeroOfertaOrigen);
    consulta->EditDesdeCliente->SetText(QStringLiteral("0"));
    consulta->EditHastaCliente->SetText(QStringLiteral("999999999"));
    consulta->EditDesdeFOferta->SetText(DateToStr(Historial.FechaOferta));
    consulta->EditDesdeFSolicitud->SetText(DateToStr(Historial.FechaSolicitud));
    consulta->EditDesdeOferta->SetText(origen);
    consulta->EditHastaOferta->SetText(origen);
    consulta->PorNumeroOferta->SetChecked(true);
    for (TCheckBox *situacion :
         {consulta->Solicitadas, consulta->Ofertadas, consulta->Resueltas, consulta->Sustituidas})
        situacion->SetChecked(true);
    // The ranges stay as the history set them.
    consulta->PanelFiltro->SetEnabled(false);
    consulta->VerSoloRevisionesOferta = true;
    consulta->SetCaption(QStringLiteral("Consulta de Ofertas a Cliente (Historial de Revisiones de la Oferta N. ") +
                         origen + u')');
    consulta->AplicarRango();
}

} // namespace qvn
