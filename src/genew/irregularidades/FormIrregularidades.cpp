#include <genew/db/QVNConexiones.h>
#include <genew/irregularidades/FormIrregularidades.h>

#include <genew/core/ServicioSQL.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNDatabase.h>
#include <genew/dialogs/ServiciosFormularios.h>
#include <genew/forms/ConfiguracionFormularios.h>
#include <genew/forms/MarcoFormularios.h>
#include <genew/forms/UtilidadesFormularios.h>
#include <genew/lists/Genedeta.h>
#include <platform/data/DatabaseError.h>
#include <platform/os/Clock.h>
#include <platform/rtl/Conversions.h>
#include <platform/rtl/ScopeGuard.h>
#include <platform/ui/Application.h>
#include <platform/ui/StdCtrls.h>

namespace qvn {

const TMetaClass &TFormIrregularidades::StaticMetaClass()
{
    static const TMetaClass meta =
        TMetaClass(QStringLiteral("TFormIrregularidades"), &TForm::StaticMetaClass())
            .Method(QStringLiteral("FormCreate"), &TFormIrregularidades::FormCreate)
            .Method(QStringLiteral("FormActivate"), &TFormIrregularidades::FormActivate)
            .Method(QStringLiteral("pbProcesarClick"), &TFormIrregularidades::pbProcesarClick)
            .Method(QStringLiteral("pbSalirClick"), &TFormIrregularidades::pbSalirClick)
            .Method(QStringLiteral("pbActivar_OpcionesClick"), &TFormIrregularidades::pbActivar_OpcionesClick)
            .Method(QStringLiteral("pbDesactivar_OpcionesClick"), &TFormIrregularidades::pbDesactivar_OpcionesClick)
            .Method(QStringLiteral("BuscarDatosDBEdit"), &TFormIrregularidades::BuscarDatosDBEdit);
    return meta;
}

TFormIrregularidades::TFormIrregularidades(TComponent *AOwner, const QString &Nombre, const QString &Titulo,
                                           const QString &TituloInforme)
    : TForm(AOwner, Nombre), Visualizar(&VisualizarDetalle), tituloInforme_(TituloInforme)
{
    SetCaption(Titulo);
    SetFormStyle(TFormStyle::fsMDIChild);
    SetBorderStyle(TFormBorderStyle::bsSingle);
    SetClientSize(420, 420);
    SetKeyPreview(true);

    Panel1 = Add<TPanel>(this, QStringLiteral("Panel1"), TAlign::alTop, [](TPanel &p) { p.SetHeight(36); });
    Add<TLabel>(Panel1, QStringLiteral("Label1"), {12, 11, 220, 16},
                [](TLabel &l) { l.SetCaption(QStringLiteral("Aplicar el proceso desde la fecha ")); });
    DesdeFecha =
        Add<TEdit>(Panel1, QStringLiteral("DesdeFecha"), {236, 8, 90, 21}, [](TEdit &e) { e.SetMaxLength(10); });

    PanelControl =
        Add<TPanel>(this, QStringLiteral("PanelControl"), TAlign::alBottom, [](TPanel &p) { p.SetHeight(60); });
    StatusBar1 = Add<TStatusBar>(PanelControl, QStringLiteral("StatusBar1"), TAlign::alBottom,
                                 [](TStatusBar &s) { s.SetSimplePanel(true); });
    pbProcesar = Add<TButton>(PanelControl, QStringLiteral("pbProcesar"), {216, 6, 96, 25}, [this](TButton &b) {
        b.SetCaption(QStringLiteral("&Iniciar Proceso"));
        b.SetOnClick([this](TComponent *S) { pbProcesarClick(S); });
    });
    pbSalir = Add<TButton>(PanelControl, QStringLiteral("pbSalir"), {316, 6, 96, 25}, [this](TButton &b) {
        b.SetCaption(QStringLiteral("&Salir"));
        b.SetOnClick([this](TComponent *S) { pbSalirClick(S); });
    });

    Panel2 = Add<TPanel>(this, QStringLiteral("Panel2"), TAlign::alBottom, [](TPanel &p) { p.SetHeight(72); });
    Add<TLabel>(Panel2, QStringLiteral("Label2"), {12, 6, 200, 16},
                [](TLabel &l) { l.SetCaption(QStringLiteral("Acciones a Realizar")); });
    EmitirInforme = Add<TCheckBox>(Panel2, QStringLiteral("EmitirInforme"), {24, 26, 380, 17}, [](TCheckBox &c) {
        c.SetCaption(QStringLiteral("Emitir un Informe del Proceso"));
        c.SetChecked(true);
    });
    CorregirIrregularidades =
        Add<TCheckBox>(Panel2, QStringLiteral("CorregirIrregularidades"), {24, 46, 380, 17}, [](TCheckBox &c) {
            c.SetCaption(QStringLiteral("Corregir las Irregularidades (cuando sea posible)"));
        });

    Panel3 = Add<TPanel>(this, QStringLiteral("Panel3"), TAlign::alClient);
    pbActivar_OpcionesComercial =
        Add<TButton>(Panel3, QStringLiteral("pbActivar_OpcionesComercial"), {12, 8, 130, 25}, [this](TButton &b) {
            b.SetCaption(QStringLiteral("Activar Opciones"));
            b.SetHint(QStringLiteral("Activar todas las opciones"));
            b.SetOnClick([this](TComponent *S) { pbActivar_OpcionesClick(S); });
        });
    pbDesactivar_OpcionesComercial =
        Add<TButton>(Panel3, QStringLiteral("pbDesactivar_OpcionesComercial"), {146, 8, 130, 25}, [this](TButton &b) {
            b.SetCaption(QStringLiteral("Desactivar Opciones"));
            b.SetHint(QStringLiteral("Desactivar todas las opciones"));
            b.SetOnClick([this](TComponent *S) { pbDesactivar_OpcionesClick(S); });
        });

    SetOnCreate([this](TComponent *S) { FormCreate(S); });
    SetOnActivate([this](TComponent *S) { FormActivate(S); });
    SetOnClose([this](TComponent *S, TCloseAction &Action) { FormClose(S, Action); });
    SetOnKeyDown([this](TComponent *S, Word &Key, TShiftState Shift) { FormKeyDown(S, Key, Shift); });
    SetOnKeyPress([this](TComponent *S, QChar &Key) { FormKeyPress(S, Key); });
}

void TFormIrregularidades::Grupo(const QString &Nombre, const QString &Texto, const QString &Color, int Arriba)
{
    Add<TLabel>(Panel3, Nombre, {12, Arriba, 380, 16}, [&](TLabel &l) {
        l.SetCaption(Texto);
        l.setStyleSheet(QStringLiteral("color: ") + Color);
    });
}

TCheckBox *TFormIrregularidades::Casilla(const QString &Nombre, const QString &Texto, int Arriba)
{
    return Add<TCheckBox>(Panel3, Nombre, {24, Arriba, 380, 17}, [&](TCheckBox &c) {
        c.SetCaption(Texto);
        c.SetChecked(true);
    });
}

std::shared_ptr<sql::Connection> TFormIrregularidades::ConexionEmpresa()
{
    TQVNDatabase *Database = ConexionServicio(ConexionDatabase);
    if (!Database)
        throw EDatabaseError(QStringLiteral("No hay conexión con la base de datos de la empresa."));
    return Database->Conexion();
}

void TFormIrregularidades::FormCreate(TComponent *)
{
    AbrirTablasForm(this);
    InformeGlobal.Iniciar();
    DesdeFecha->SetText(QStringLiteral("01/01/") + QString::number(Clock::Today().year() - 1));
}

void TFormIrregularidades::FormActivate(TComponent *)
{
    update();
}

void TFormIrregularidades::FormClose(TComponent *, TCloseAction &Action)
{
    Action = TCloseAction::caFree;
}

void TFormIrregularidades::FormKeyDown(TComponent *, Word &Key, TShiftState Shift)
{
    FormKeyDownStandard(this, Key, Shift);
}

void TFormIrregularidades::FormKeyPress(TComponent *, QChar &Key)
{
    FormKeyPressStandard(this, Key);
}

void TFormIrregularidades::pbSalirClick(TComponent *)
{
    Close();
}

void TFormIrregularidades::pbActivar_OpcionesClick(TComponent *)
{
    for (TCheckBox *Casilla : Panel3->findChildren<TCheckBox *>())
        if (Casilla->objectName().contains(QLatin1String("cb")))
            Casilla->SetChecked(true);
}

void TFormIrregularidades::pbDesactivar_OpcionesClick(TComponent *)
{
    for (TCheckBox *Casilla : Panel3->findChildren<TCheckBox *>())
        if (Casilla->objectName().contains(QLatin1String("cb")))
            Casilla->SetChecked(false);
}

void TFormIrregularidades::MostrarEstado(const QString &Texto)
{
    try {
        MensajeStatusBar(StatusBar1, Texto);
        StatusBar1->update();
        Application().ProcessMessages();
    } catch (const std::exception &) {
        // The status line is only a hint: a failure to paint it never stops the run.
    }
}

bool TFormIrregularidades::ParametrosCorrectos()
{
    return EsFechaValida(DesdeFecha->Text(), QStringLiteral("Desde fecha"));
}

QDateTime TFormIrregularidades::FechaDesde() const
{
    return TextoAFechaHora(DesdeFecha->Text()).ToQDateTime();
}

void TFormIrregularidades::pbProcesarClick(TComponent *)
{
    if (!ParametrosCorrectos())
        return;
    QString Respuesta = QStringLiteral("NO");
    MensajeConfirmacion(QStringLiteral("El proceso se iniciará a continuación. ¿Desea continuar?"),
                        QStringLiteral("NO"), Respuesta);
    if (Respuesta != u"SI")
        return;
    {
        TCursorGuard Cursor(crSQLWait);
        pbProcesar->setEnabled(false);
        pbSalir->setEnabled(false);
        const auto Rehabilitar = OnScopeExit([this] {
            pbProcesar->setEnabled(true);
            pbSalir->setEnabled(true);
        });
        InformeGlobal.Iniciar();
        EjecutarBusquedas();
    }
    if (EmitirInforme->Checked() && Visualizar)
        Visualizar(InformeGlobal.TextoVisualizacion(ServiciosFormularios().ScaleValue(2)), tituloInforme_,
                   QStringLiteral("Interprete=HTML\r\nFormato=500,400"));
}

} // namespace qvn
