#include "Genebusq.h"

#include "ConsultaBusqueda.h"
#include "GanchosBusqueda.h"

#include <genew/core/ServicioSQL.h>
#include <genew/core/TablasTemporales.h>
#include <genew/data/Funciones.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/data/ParametrosAplicacion.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNDataSource.h>
#include <genew/db/QVNDatabase.h>
#include <genew/db/QVNQuery.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/dialogs/ServiciosFormularios.h>
#include <genew/forms/ItemsFiltroValor.h>
#include <genew/forms/PlantillasControles.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/rtl/Conversions.h>
#include <platform/rtl/Textos.h>
#include <platform/ui/Application.h>
#include <platform/ui/DBCtrls.h>
#include <platform/ui/VirtualKeys.h>

#include <QTableView>

namespace qvn {

using namespace vk;

TfGENEBUSQ *fGENEBUSQ = nullptr;

namespace {

const QString kDatosBusqueda = QStringLiteral("DatosBusqueda");

// An approximate value as the server reads it: dates in FormatoFechaSQL,
// times of a "Hora" column on the empty date.
QString ValorAproximado(const QString &Campo, const QString &Valor)
{
    TDateTime fecha;
    if (EsFechaValida(Valor, {}) && TryStrToDate(Valor, fecha))
        return FechaSQL(fecha, false);
    if (Campo.contains(QLatin1String("Hora")) && EsHoraValida(Valor, {}) && TryStrToTime(Valor, fecha))
        return FechaSQL(fecha, true);
    return Valor;
}

} // namespace

QString CondicionBusquedaClasica(const QString &Claves, const QString &Valores, TModoClasico Modo)
{
    const QStringList campos = Claves.split(QLatin1Char(';'));
    const QStringList valores = QString(Valores).replace(QLatin1Char(','), QLatin1Char(';')).split(QLatin1Char(';'));
    QString condicion;
    for (int i = 0; i < campos.size() && i < valores.size(); ++i) {
        const QString campo = campos[i].trimmed();
        const QString valor = valores[i];
        if (campo.isEmpty() || valor.isEmpty())
            break;
        const bool siguiente = i + 1 < campos.size() && i + 1 < valores.size() && !campos[i + 1].trimmed().isEmpty() &&
                               !valores[i + 1].isEmpty();
        QString parte;
        switch (Modo) {
        case TModoClasico::Aproximada:
            parte = campo + (siguiente ? QStringLiteral(" = ") : QStringLiteral(" >= ")) +
                    Entrecomillar(ValorAproximado(campo, valor));
            break;
        case TModoClasico::Parcial:
            parte = campo + QStringLiteral(" LIKE ") + Entrecomillar(EscaparComodinesLike(valor) + QLatin1Char('%'));
            break;
        case TModoClasico::Fonetica:
            parte = campo + QStringLiteral(" LIKE ") +
                    Entrecomillar(QLatin1Char('%') + EscaparComodinesLike(valor) + QLatin1Char('%'));
            break;
        }
        condicion += QStringLiteral(" (") + parte + QStringLiteral(") AND ");
    }
    if (!condicion.isEmpty())
        condicion.chop(4);
    return condicion;
}

QString SentenciaBusquedaClasica(const QString &CamposVisibles, const QString &NombreTabla, const QString &Condiciones,
                                 const QString &Filtro, const QString &OrdenadoPor, const QString &Limite)
{
    QString where;
    if (!Condiciones.isEmpty() && !Filtro.isEmpty())
        where = QStringLiteral(" WHERE ") + Condiciones + QStringLiteral(" AND (") + Filtro + QLatin1Char(')');
    else if (!Condiciones.isEmpty())
        where = QStringLiteral(" WHERE ") + Condiciones;
    else if (!Filtro.isEmpty())
        where = QStringLiteral(" WHERE ") + Filtro;
    const QString orden = OrdenadoPor.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + OrdenadoPor;
    QString sentencia = QStringLiteral("SELECT ") + CamposVisibles + QStringLiteral(" FROM ") + NombreTabla +
                        QStringLiteral(" WITH(NOLOCK) ") + where + orden;
    if (Limite != u"Ilimitado") {
        const int limite = Limite.toInt();
        sentencia.replace(0, 6, QStringLiteral("SELECT TOP ") + QString::number(limite > 0 ? limite : 1));
    }
    return sentencia;
}

const TMetaClass &TfGENEBUSQ::StaticMetaClass()
{
    static const TMetaClass meta =
        TMetaClass(QStringLiteral("TfGENEBUSQ"), &TForm::StaticMetaClass())
            .Method(QStringLiteral("FormShow"), &TfGENEBUSQ::FormShow)
            .Method(QStringLiteral("pbBuscarClick"), &TfGENEBUSQ::pbBuscarClick)
            .Method(QStringLiteral("DatoABuscarDblClick"), &TfGENEBUSQ::DatoABuscarDblClick)
            .Method(QStringLiteral("pbConfigurar_PersonalizarBusquedaClick"),
                    &TfGENEBUSQ::pbConfigurar_PersonalizarBusquedaClick)
            .Method(QStringLiteral("ModoBusquedaClick"), &TfGENEBUSQ::ModoBusquedaClick)
            .Method(QStringLiteral("ListaCamposBusquedaChange"), &TfGENEBUSQ::ListaCamposBusquedaChange)
            .Method(QStringLiteral("ResultadosOrdenadosClick"), &TfGENEBUSQ::ResultadosOrdenadosClick)
            .Method(QStringLiteral("MostrarCamposMemoClick"), &TfGENEBUSQ::MostrarCamposMemoClick)
            .Method(QStringLiteral("pbConformeClick"), &TfGENEBUSQ::pbConformeClick)
            .Method(QStringLiteral("DBGrid1DblClick"), &TfGENEBUSQ::DBGrid1DblClick)
            .Method(QStringLiteral("LetraPequenaClick"), &TfGENEBUSQ::LetraPequenaClick)
            .Method(QStringLiteral("FiltrarRegistrosporValorClick"), &TfGENEBUSQ::FiltrarRegistrosporValorClick)
            .Method(QStringLiteral("FiltrarRegistrosporValoresDesdeHasta1Click"),
                    &TfGENEBUSQ::FiltrarRegistrosporValoresDesdeHasta1Click)
            .Method(QStringLiteral("CancelarFiltros1Click"), &TfGENEBUSQ::CancelarFiltros1Click)
            .Method(QStringLiteral("ListadoProgramable1Click"), &TfGENEBUSQ::ListadoProgramable1Click);
    return meta;
}

TfGENEBUSQ::TfGENEBUSQ(TComponent *AOwner) : TForm(AOwner, QStringLiteral("fGENEBUSQ"))
{
    SetCaption(QStringLiteral("Buscar"));
    SetClientSize(600, 400);
    SetKeyPreview(true);
    SetPosition(TPosition::poScreenCenter);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    PanelBuscar = Add<TPanel>(this, QStringLiteral("PanelBuscar"), TAlign::alTop, [](TPanel &p) { p.SetHeight(58); });
    StatusBar1 = Add<TStatusBar>(PanelBuscar, QStringLiteral("StatusBar1"), TAlign::alBottom);
    Label1 = Add<TLabel>(PanelBuscar, QStringLiteral("Label1"), {8, 10, 90, 16},
                         [](TLabel &l) { l.SetCaption(QStringLiteral("Dato a Buscar")); });
    DatoABuscar = Add<TEdit>(PanelBuscar, QStringLiteral("DatoABuscar"), {100, 6, 450, 22}, [this](TEdit &e) {
        e.SetHint(QStringLiteral("Introduzca aquí el dato a buscar"));
        e.SetOnDblClick([this](TComponent *Sender) { DatoABuscarDblClick(Sender); });
        e.SetOnKeyPress([this](TComponent *Sender, QChar &Key) { DatoABuscarKeyPress(Sender, Key); });
    });
    pbConfigurar_PersonalizarBusqueda = Add<TSpeedButton>(
        PanelBuscar, QStringLiteral("pbConfigurar_PersonalizarBusqueda"), {560, 5, 25, 24}, [this](TSpeedButton &b) {
            b.SetCaption(QStringLiteral("..."));
            b.SetHint(QStringLiteral("Personalizar la búsqueda (F4)"));
            b.setCheckable(true);
            b.SetOnClick([this](TComponent *Sender) { pbConfigurar_PersonalizarBusquedaClick(Sender); });
        });
    PanelPersonalizarBusqueda =
        Add<TPanel>(this, QStringLiteral("PanelPersonalizarBusqueda"), TAlign::alTop, [](TPanel &p) {
            p.SetHeight(96);
            p.SetVisible(false);
        });
    Add<TLabel>(PanelPersonalizarBusqueda, QStringLiteral("Label2"), {8, 10, 90, 16},
                [](TLabel &l) { l.SetCaption(QStringLiteral("Búsqueda por")); });
    ListaCamposBusqueda = Add<TComboBox>(
        PanelPersonalizarBusqueda, QStringLiteral("ListaCamposBusqueda"), {100, 6, 220, 22}, [this](TComboBox &c) {
            c.SetStyle(TComboBoxStyle::csDropDownList);
            c.SetOnChange([this](TComponent *Sender) { ListaCamposBusquedaChange(Sender); });
        });
    Add<TLabel>(PanelPersonalizarBusqueda, QStringLiteral("Label3"), {8, 38, 215, 16},
                [](TLabel &l) { l.SetCaption(QStringLiteral("Número Máx.de Registros a Mostrar")); });
    NumeroMaximoRegistros = Add<TComboBox>(
        PanelPersonalizarBusqueda, QStringLiteral("NumeroMaximoRegistros"), {225, 34, 95, 22}, [this](TComboBox &c) {
            c.SetItems({QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("100"), QStringLiteral("1000"),
                        QStringLiteral("Ilimitado")});
            c.SetOnChange([this](TComponent *) { RefrescarStatusBar(); });
        });
    ResultadosOrdenados = Add<TCheckBox>(
        PanelPersonalizarBusqueda, QStringLiteral("ResultadosOrdenados"), {8, 64, 205, 20}, [this](TCheckBox &c) {
            c.SetCaption(QStringLiteral("Mostrar Resultados Ordenados"));
            c.SetChecked(true);
            c.SetOnClick([this](TComponent *Sender) { ResultadosOrdenadosClick(Sender); });
        });
    MostrarCamposMemo = Add<TCheckBox>(PanelPersonalizarBusqueda, QStringLiteral("MostrarCamposMemo"),
                                       {215, 64, 160, 20}, [this](TCheckBox &c) {
                                           c.SetCaption(QStringLiteral("Mostrar Campos Memo"));
                                           c.SetOnClick([this](TComponent *Sender) { MostrarCamposMemoClick(Sender); });
                                       });
    Modalidad = Add<TRadioGroup>(
        PanelPersonalizarBusqueda, QStringLiteral("Modalidad"), {380, 2, 210, 90}, [this](TRadioGroup &r) {
            r.SetCaption(QStringLiteral("Modalidad"));
            r.SetItems({QStringLiteral("Búsqueda Aproximada"), QStringLiteral("Búsqueda Fonética"),
                        QStringLiteral("Búsqueda Parcial")});
            r.SetItemIndex(0);
            r.SetOnClick([this](TComponent *Sender) { ModoBusquedaClick(Sender); });
        });

    PanelControl =
        Add<TPanel>(this, QStringLiteral("PanelControl"), TAlign::alBottom, [](TPanel &p) { p.SetHeight(40); });
    DBNavigator1 = Add<TDBNavigator>(PanelControl, QStringLiteral("DBNavigator1"), {8, 8, 120, 25});
    pbConforme = Add<TButton>(PanelControl, QStringLiteral("pbConforme"), {430, 8, 80, 25}, [this](TButton &b) {
        b.SetCaption(QStringLiteral("&Conforme"));
        b.SetHint(QStringLiteral("Aceptar el dato indicado"));
        b.SetAnchors(TAnchors(akTop) | akRight);
        b.SetOnClick([this](TComponent *Sender) { pbConformeClick(Sender); });
    });
    pbCancelar = Add<TButton>(PanelControl, QStringLiteral("pbCancelar"), {514, 8, 80, 25}, [](TButton &b) {
        b.SetCaption(QStringLiteral("C&ancelar"));
        b.SetModalResult(mrCancel);
        b.SetCancel(true);
        b.SetAnchors(TAnchors(akTop) | akRight);
    });

    PopupMenu1 = Add<TPopupMenu>(QStringLiteral("PopupMenu1"));
    auto item = [this](const QString &Nombre, const QString &Texto, void (TfGENEBUSQ::*Manejador)(TComponent *)) {
        auto *i = Add<TMenuItem>(Nombre, [&](TMenuItem &m) {
            m.SetCaption(Texto);
            m.SetOnClick([this, Manejador](TComponent *Sender) { (this->*Manejador)(Sender); });
        });
        PopupMenu1->Add(i);
        return i;
    };
    LetraPequena =
        item(QStringLiteral("LetraPequena"), QStringLiteral("&Letra Pequeña"), &TfGENEBUSQ::LetraPequenaClick);
    const TItemsFiltroValor porValor =
        AgregarItemsFiltroValor(*this, *PopupMenu1, [this](TComponent *S) { FiltrarRegistrosporValorClick(S); },
                                {.Igual = QStringLiteral("Iguala"), .Sufijo = {}});
    FiltrarRegistrosporValorIguala = porValor.IgualA;
    FiltrarRegistrosporValorDesde = porValor.Desde;
    FiltrarRegistrosporValorHasta = porValor.Hasta;
    FiltrarRegistrosporValoresDesdeHasta1 = item(QStringLiteral("FiltrarRegistrosporValoresDesdeHasta1"),
                                                 QStringLiteral("&Filtrar Registros por Valores Desde-Hasta..."),
                                                 &TfGENEBUSQ::FiltrarRegistrosporValoresDesdeHasta1Click);
    CancelarFiltros1 = item(QStringLiteral("CancelarFiltros1"), QStringLiteral("Cancelar Filtros"),
                            &TfGENEBUSQ::CancelarFiltros1Click);
    ListadoProgramable1 = item(QStringLiteral("ListadoProgramable1"), QStringLiteral("Listado &Programable..."),
                               &TfGENEBUSQ::ListadoProgramable1Click);

    Query1 = Add<TQVNQuery>(QStringLiteral("Query1"));
    DataSource1 =
        Add<TQVNDataSource>(QStringLiteral("DataSource1"), [this](TQVNDataSource &d) { d.SetDataSet(Query1); });
    DBGrid1 = Add<TQVNDBGrid>(this, QStringLiteral("DBGrid1"), TAlign::alClient, [this](TQVNDBGrid &g) {
        g.SetReadOnly(true);
        g.SetOptions(dgTitles | dgIndicator | dgColumnResize | dgColLines | dgRowLines | dgAlwaysShowSelection);
        g.SetPopupMenu(PopupMenu1);
        g.SetOnDblClick([this](TComponent *Sender) { DBGrid1DblClick(Sender); });
    });
    DBGrid1->SetDataSource(DataSource1);
    DBNavigator1->SetDataSource(DataSource1);

    SetOnShow([this](TComponent *Sender) { FormShow(Sender); });
    SetOnClose([this](TComponent *Sender, TCloseAction &Action) { FormClose(Sender, Action); });
    SetOnKeyDown([this](TComponent *Sender, Word &Key, TShiftState Shift) { FormKeyDown(Sender, Key, Shift); });
    SetOnCreate([this](TComponent *) { ServiciosFormularios().ConfigurarForm(*this, {}); });
}

TfGENEBUSQ::~TfGENEBUSQ()
{
    if (fGENEBUSQ == this)
        fGENEBUSQ = nullptr;
}

TModoClasico TfGENEBUSQ::Modo() const
{
    switch (Modalidad->ItemIndex()) {
    case 1:
        return TModoClasico::Fonetica;
    case 2:
        return TModoClasico::Parcial;
    default:
        return TModoClasico::Aproximada;
    }
}

void TfGENEBUSQ::SetModo(TModoClasico Value)
{
    Modalidad->SetItemIndex(Value == TModoClasico::Fonetica ? 1 : Value == TModoClasico::Parcial ? 2 : 0);
    ModoBusquedaClick(Modalidad);
}

void TfGENEBUSQ::FormShow(TComponent *)
{
    FiltroManual.clear();
    FiltroAutomatico.clear();
    NombreTabla = NombreTablaOriginal(NombreTabla);
    NumeroMaximoRegistros->SetEnabled(true);
    Query1->Close();
    Query1->SetFilter({});
    SetCaption((ModuloDatos ? ModuloDatos->GetMsgIdioma(QStringLiteral("Buscar en la tabla"))
                            : QStringLiteral("Buscar en la tabla")) +
               QLatin1Char(' ') + NombreTabla);
    const bool general = EsTablaGeneral(NombreTabla);
    if (ModuloDatos)
        if (TQVNDatabase *base = ModuloDatos->Conexion(general ? ConexionDatabaseGeneral : ConexionDatabase))
            Query1->SetDatabaseName(base->DatabaseName());
    DatoABuscar->SetFocus();
    DatoABuscar->selectAll();
    ListaCamposBusqueda->SetItems({});
    NumeroMaximoRegistros->SetItemIndex(NumeroMaximoRegistros->findText(QStringLiteral("100")));
    LlenarControles();
    if (general || !Filtro.isEmpty()) {
        iniciadaPorUsuario_ = false;
        pbBuscarClick(nullptr);
        DatoABuscar->SetFocus();
    }
    ServiciosFormularios().SetInternacionalizacion(*this);
}

void TfGENEBUSQ::pbConfigurar_PersonalizarBusquedaClick(TComponent *)
{
    PanelPersonalizarBusqueda->SetVisible(pbConfigurar_PersonalizarBusqueda->Down());
    LlenarControles();
}

void TfGENEBUSQ::LlenarControles()
{
    if (ListaCamposBusqueda->count() == 0 && ModuloDatos) {
        EsInicializacionControles = true;
        // Keys: the primary index, "Clave2", "Clave3" ... while they exist,
        // then every column the user may see.
        QStringList claves;
        const QString primaria = ModuloDatos->NombreCamposIndice(NombreTabla);
        if (!primaria.isEmpty())
            claves << primaria;
        for (int n = 2;; ++n) {
            const QString clave = ModuloDatos->NombreCamposIndice(NombreTabla, QStringLiteral("Clave%1").arg(n));
            if (clave.isEmpty())
                break;
            claves << clave;
        }
        for (const QString &campo : ModuloDatos->ListaCamposTabla(NombreTabla).split(CRLF, Qt::SkipEmptyParts))
            if (!claves.contains(campo, Qt::CaseInsensitive) && !ModuloDatos->EsCampoNoVisibleUsuarioActual(campo))
                claves << campo;
        // A key that names a column the user may not see is not offered.
        claves.erase(std::remove_if(claves.begin(), claves.end(),
                                    [](const QString &Clave) {
                                        for (const QString &c : Clave.split(QLatin1Char(';')))
                                            if (ModuloDatos->EsCampoNoVisibleUsuarioActual(c))
                                                return true;
                                        return false;
                                    }),
                     claves.end());
        ListaCamposBusqueda->SetItems(claves);
        QString datos = ModuloDatos->LeerConfiguracionUsuario(SesionAplicacion.CodigoUsuario, kDatosBusqueda, {});
        datos.replace(QLatin1Char(':'), QLatin1Char('=')).replace(QLatin1Char(','), CRLF);
        QString guardada = ValorParametro(NombreTabla, datos);
        if (guardada.contains(QLatin1String("(F)")))
            Modalidad->SetItemIndex(1);
        else if (guardada.contains(QLatin1String("(P)")))
            Modalidad->SetItemIndex(2);
        else if (guardada.contains(QLatin1String("(A)")))
            Modalidad->SetItemIndex(0);
        ResultadosOrdenados->SetChecked(guardada.contains(QLatin1String("(O)")) || guardada.isEmpty());
        MostrarCamposMemo->SetChecked(guardada.contains(QLatin1String("(M)")));
        for (const char *marca : {"(F)", "(P)", "(A)", "(O)", "(M)"})
            guardada.remove(QLatin1String(marca));
        if (guardada.isEmpty() && !claves.isEmpty())
            guardada = claves.first();
        ListaCamposBusqueda->SetItemIndex(claves.indexOf(guardada));
        EsInicializacionControles = false;
    }
    RefrescarStatusBar();
}

void TfGENEBUSQ::RefrescarStatusBar()
{
    const QString modo = Modo() == TModoClasico::Parcial    ? QStringLiteral("Parcial")
                         : Modo() == TModoClasico::Fonetica ? QStringLiteral("Fonética")
                                                            : QStringLiteral("Aproximada");
    const QString campos = ListaCamposBusqueda->Text();
    StatusBar1->SetSimpleText(QStringLiteral("Búsqueda ") + modo + QStringLiteral(" por ") +
                              (ModuloDatos ? ModuloDatos->GetCamposIdioma(campos) : campos));
}

void TfGENEBUSQ::pbBuscarClick(TComponent *Sender)
{
    const QString claves = ListaCamposBusqueda->Text();
    if (claves.isEmpty())
        return;
    TCursorGuard reloj;
    if (DatoABuscar->Text().isEmpty() && Modo() != TModoClasico::Aproximada)
        SetModo(TModoClasico::Aproximada);
    const QString condiciones = CondicionBusquedaClasica(claves, DatoABuscar->Text(), Modo());
    const QString orden =
        ResultadosOrdenados->Checked() ? QString(claves).replace(QLatin1Char(';'), QLatin1Char(',')) : QString();
    if (CamposVisibles.isEmpty())
        CamposVisibles = MostrarCamposMemo->Checked() || !ModuloDatos
                             ? QStringLiteral("*")
                             : ModuloDatos->NombreCamposTabla(NombreTabla, QStringLiteral("SinMemos"))
                                   .replace(QLatin1Char(';'), QLatin1Char(','));
    if (CamposVisibles.isEmpty())
        CamposVisibles = QStringLiteral("*");
    iniciadaPorUsuario_ = Sender != nullptr;
    AbrirConsultaBusqueda(SentenciaBusquedaClasica(CamposVisibles, NombreTabla, condiciones, Filtro, orden,
                                                   NumeroMaximoRegistros->Text()));
}

void TfGENEBUSQ::AbrirConsultaBusqueda(const QString &Sentencia)
{
    Query1->Close();
    Query1->SetFilter({});
    Query1->SetSQL(Sentencia);
    if (EjecutarQuery(*Query1, QStringLiteral("Open,Silencio"))) {
        Query1->SetFiltered(true);
        Query1->First();
        for (TField *campo : Query1->FieldList())
            DBGrid1->Columns().SetFieldHidden(
                campo->FieldName(), ModuloDatos && ModuloDatos->EsCampoNoVisibleUsuarioActual(campo->FieldName()));
        for (int i = 0; i < DBGrid1->Columns().Count(); ++i) {
            TColumn *columna = DBGrid1->Columns().Items(i);
            columna->Title().SetCaption(AbreviarTexto(columna->FieldName(), 1));
            const TField *campo = columna->Field();
            const bool memo = campo && campo->DataType() == TFieldType::ftMemo;
            columna->SetButtonStyle(memo ? TColumnButtonStyle::cbsEllipsis : TColumnButtonStyle::cbsNone);
            if (memo)
                columna->SetWidth(200);
        }
    }
    if (Query1->Active() && !Query1->IsEmpty()) {
        DBGrid1->SetFocus();
        const QString clave = ListaCamposBusqueda->Text();
        if (!clave.contains(QLatin1Char(';')))
            for (int i = 2; i < DBGrid1->Columns().Count(); ++i)
                if (DBGrid1->Columns().Items(i)->FieldName().compare(clave, Qt::CaseInsensitive) == 0)
                    DBGrid1->SetSelectedIndex(i);
    } else {
        if (iniciadaPorUsuario_)
            MensajeInformacion(QStringLiteral("No hay datos que coincidan con el criterio de búsqueda"));
        DatoABuscar->SetFocus();
    }
    ServiciosFormularios().SetInternacionalizacion(*this);
}

void TfGENEBUSQ::DatoABuscarKeyPress(TComponent *, QChar &Key)
{
    if (Key == QLatin1Char('\r')) {
        Key = QChar();
        pbBuscarClick(DatoABuscar);
    }
}

void TfGENEBUSQ::DatoABuscarDblClick(TComponent *Sender)
{
    pbBuscarClick(Sender);
}

void TfGENEBUSQ::ModoBusquedaClick(TComponent *)
{
    if (EsInicializacionControles)
        return;
    if (Modo() == TModoClasico::Fonetica)
        ResultadosOrdenados->SetChecked(false);
    RefrescarStatusBar();
    DatoABuscar->SetFocus();
}

void TfGENEBUSQ::ListaCamposBusquedaChange(TComponent *)
{
    if (!EsInicializacionControles)
        RefrescarStatusBar();
}

void TfGENEBUSQ::ResultadosOrdenadosClick(TComponent *)
{
    if (EsInicializacionControles)
        return;
    RefrescarStatusBar();
    DatoABuscar->SetFocus();
}

void TfGENEBUSQ::MostrarCamposMemoClick(TComponent *)
{
    if (EsInicializacionControles)
        return;
    RefrescarStatusBar();
    MensajeInformacion(QStringLiteral("Para hacer efectiva esta opción debe escoger algún registro y volver a "
                                      "realizar la búsqueda"));
}

void TfGENEBUSQ::FormKeyDown(TComponent *, Word &Key, TShiftState Shift)
{
    if (Key == VK_ESCAPE) {
        Key = 0;
        SetModalResult(mrCancel);
        return;
    }
    if ((Shift & ssCtrl) && Key >= Word('1') && Key <= Word('9')) {
        const int indice = Key - Word('1');
        if (indice < ListaCamposBusqueda->count()) {
            ListaCamposBusqueda->SetItemIndex(indice);
            RefrescarStatusBar();
        }
        Key = 0;
        return;
    }
    switch (Key) {
    case VK_F2:
        if (ListaCamposBusqueda->count() > 1) {
            ListaCamposBusqueda->SetItemIndex(1);
            SetModo(TModoClasico::Fonetica);
        }
        Key = 0;
        return;
    case VK_F3:
        SetModo(Modo() == TModoClasico::Aproximada ? TModoClasico::Fonetica
                : Modo() == TModoClasico::Fonetica ? TModoClasico::Parcial
                                                   : TModoClasico::Aproximada);
        Key = 0;
        return;
    case VK_F4:
        pbConfigurar_PersonalizarBusqueda->SetDown(!pbConfigurar_PersonalizarBusqueda->Down());
        pbConfigurar_PersonalizarBusquedaClick(nullptr);
        Key = 0;
        return;
    case VK_RETURN:
        if (DBGrid1->View()->hasFocus() && Query1->Active() && !Query1->IsEmpty()) {
            Key = 0;
            pbConformeClick(nullptr);
        }
        return;
    default:
        break;
    }
    ServiciosFormularios().FormKeyDownStandard(*this, Key, Shift);
}

void TfGENEBUSQ::pbConformeClick(TComponent *)
{
    Resultado.clear();
    if (Query1->Active() && !Query1->IsEmpty() && ModuloDatos) {
        const QStringList claves =
            ModuloDatos->NombreCamposIndice(NombreTabla).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (int i = 0; i < claves.size(); ++i) {
            const TField *campo = Query1->FindField(claves[i]);
            if (!campo)
                continue;
            const QString valor = campo->AsString();
            Resultado += (valor.isEmpty() && i + 1 == claves.size() ? QStringLiteral("NULL") : valor) + CRLF;
        }
        Resultado = QuitarSaltoFinal(Resultado);
    }
    if (!Resultado.isEmpty()) {
        GuardarPreferenciasBusqueda();
        SetModalResult(mrYes);
    } else {
        SetModalResult(mrCancel);
    }
    Query1->Close();
    Query1->SetFilter({});
}

void TfGENEBUSQ::DBGrid1DblClick(TComponent *Sender)
{
    pbConformeClick(Sender);
}

void TfGENEBUSQ::GuardarPreferenciasBusqueda()
{
    if (!ModuloDatos || ParametrosAplicacion.DesactivarIndicesPorUsuarioEnBusquedas || EsTablaGeneral(NombreTabla))
        return;
    const QString marca = Modo() == TModoClasico::Fonetica  ? QStringLiteral("(F)")
                          : Modo() == TModoClasico::Parcial ? QStringLiteral("(P)")
                                                            : QStringLiteral("(A)");
    const QString nuevo = ListaCamposBusqueda->Text() + marca +
                          (ResultadosOrdenados->Checked() ? QStringLiteral("(O)") : QString()) +
                          (MostrarCamposMemo->Checked() ? QStringLiteral("(M)") : QString());
    QStringList entradas = ModuloDatos->LeerConfiguracionUsuario(SesionAplicacion.CodigoUsuario, kDatosBusqueda, {})
                               .split(QLatin1Char(','), Qt::SkipEmptyParts);
    const QString prefijo = NombreTabla + QLatin1Char(':');
    bool hallada = false;
    for (QString &e : entradas)
        if (e.startsWith(prefijo, Qt::CaseInsensitive)) {
            if (e.mid(prefijo.size()) == nuevo)
                return;
            e = prefijo + nuevo;
            hallada = true;
        }
    if (!hallada)
        entradas << prefijo + nuevo;
    ModuloDatos->GrabarConfiguracionUsuario(SesionAplicacion.CodigoUsuario, kDatosBusqueda,
                                            entradas.join(QLatin1Char(',')));
}

void TfGENEBUSQ::LetraPequenaClick(TComponent *)
{
    LetraPequena->SetChecked(!LetraPequena->Checked());
    QFont fuente = Font();
    fuente.setPointSizeF(LetraPequena->Checked() ? std::max(4.0, fuente.pointSizeF() - 2) : fuente.pointSizeF());
    DBGrid1->SetFont(fuente);
    for (int i = 0; i < DBGrid1->Columns().Count(); ++i) {
        TColumn *columna = DBGrid1->Columns().Items(i);
        columna->SetWidth(LetraPequena->Checked() ? (columna->Width() + 1) / 2 : columna->Width() * 2);
    }
}

void TfGENEBUSQ::FiltrarPorValor(const QString &Operador)
{
    const TColumn *columna = DBGrid1->SelectedColumn();
    const TField *campo = columna ? columna->Field() : nullptr;
    if (!campo || campo->Calculated() || Query1->State() != TDataSetState::dsBrowse)
        return;
    const QString nombre = AbreviarTexto(campo->FieldName(), 1);
    QString valor = campo->DisplayText();
    MensajePedirTexto(Operador == u"="    ? QStringLiteral("Introduzca el valor del campo ") + nombre
                      : Operador == u">=" ? QStringLiteral("Introduzca el valor Desde ") + nombre
                                          : QStringLiteral("Introduzca el valor Hasta ") + nombre,
                      valor);
    if (valor.isEmpty())
        return;
    try {
        Query1->SetFiltered(false);
        if (!FiltroManual.isEmpty())
            FiltroManual += QStringLiteral(" AND ");
        FiltroManual += QLatin1Char('(') + campo->FieldName() + QLatin1Char(' ') + Operador + QLatin1Char(' ') +
                        Entrecomillar(valor) + QLatin1Char(')');
        Query1->SetFilter(FiltroAutomatico.isEmpty() ? FiltroManual
                                                     : FiltroManual + QStringLiteral(" AND ") + FiltroAutomatico);
        Query1->SetFiltered(true);
    } catch (const std::exception &) {
        MensajeAviso(QStringLiteral("¡No ha sido posible filtrar registros!"));
    }
}

void TfGENEBUSQ::FiltrarRegistrosporValorClick(TComponent *Sender)
{
    FiltrarPorValor(Sender == FiltrarRegistrosporValorDesde   ? QStringLiteral(">=")
                    : Sender == FiltrarRegistrosporValorHasta ? QStringLiteral("<=")
                                                              : QStringLiteral("="));
}

void TfGENEBUSQ::FiltrarRegistrosporValoresDesdeHasta1Click(TComponent *)
{
    FiltrarPorValor(QStringLiteral(">="));
    FiltrarPorValor(QStringLiteral("<="));
}

void TfGENEBUSQ::CancelarFiltros1Click(TComponent *)
{
    FiltroManual.clear();
    try {
        Query1->SetFilter(FiltroAutomatico);
    } catch (const std::exception &) {
        MensajeAviso(QStringLiteral("¡No ha sido posible filtrar registros!"));
    }
}

void TfGENEBUSQ::ListadoProgramable1Click(TComponent *)
{
    ListadoProgramableBusqueda(Query1, NombreTabla);
}

void TfGENEBUSQ::FormClose(TComponent *, TCloseAction &)
{
    Query1->Close();
    Query1->SetFilter({});
    DatoABuscar->SetText({});
    Filtro.clear();
}

} // namespace qvn
