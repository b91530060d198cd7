/*
 * Runs a stored report from a form. The title picks the record, its statement supplies the
 * prompts, and the answers are applied when the user asks for the listing. FormCreate has to come
 * first, since it loads the statement and builds the inputs. A click on the list button then
 * validates, opens the query, copies its rows through the provider into the client dataset and
 * passes that dataset, with the stored layout, to a TfGENELPRO. Errors travel back as text, empty
 * meaning success.
 */
#include <genew/db/QVNConexiones.h>
#include <genew/informes/Geneuinf.h>

#include <genew/core/ServicioSQL.h>
#include <genew/data/Funciones.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNComponents.h>
#include <genew/db/QVNQuery.h>
#include <genew/dialogs/Geneprog.h>
#include <genew/dialogs/ServiciosFormularios.h>
#include <genew/forms/UtilidadesFormularios.h>
#include <genew/informes/AlmacenInformes.h>
#include <genew/informes/DefinicionInforme.h>
#include <genew/informes/SentenciaInforme.h>
#include <genew/listados/Genelpro.h>
#include <genew/listados/ServiciosQR.h>
#include <genew/modulo/PoliticaUsuario.h>
#include <genew/modulo/SesionAplicacion.h>
#include <platform/data/ClientDataSet.h>
#include <platform/data/Field.h>
#include <platform/data/Provider.h>
#include <platform/rtl/Conversions.h>
#include <platform/ui/Application.h>

#include <memory>

namespace qvn {

// Both callers own Listado through a unique_ptr and destroy it soon after this returns, so a
// replacement must be done with it by then and must not keep the reference. It is invoked without
// a check, so it may not be left empty.
std::function<void(TfGENELPRO &, bool)> EmitirListadoInforme = [](TfGENELPRO &Listado, bool VisualizacionPrevia) {
    if (VisualizacionPrevia)
        Listado.QuickReport->Preview();
    else
        ImprimirQR(*Listado.QuickReport, {});
};

TQRFont FuenteListado(const QFont &Fuente)
{
    TQRFont Etiquetas;
    Etiquetas.Name = Fuente.family();
    // Qt gives -1 for a font whose size was set in pixels; the listing font then keeps its own
    // default size instead of taking a negative one.
    if (Fuente.pointSizeF() > 0)
        Etiquetas.Size = Fuente.pointSizeF();
    Etiquetas.Bold = Fuente.bold();
    Etiquetas.Italic = Fuente.italic();
    return Etiquetas;
}

namespace {

// The result column a sum or group item stands for: its title, else its field.
QString NombreResultado(const QString &Elemento)
{
    // PEDIDOS.IMPORTE AS 'Total' gives Total, with the quotes removed, while PEDIDOS.ZONA gives
    // ZONA. The test wants AS in capitals with a blank on each side; other items take the path of
    // the dot.
    if (Elemento.contains(QLatin1String(" AS ")))
        return TextoDespuesDe(Elemento, QStringLiteral(" AS ")).remove(u'\'');
    return TextoDespuesDe(Elemento, QStringLiteral("."));
}

QStringList NombresResultado(const QStringList &Elementos)
{
    QStringList Nombres;
    for (const QString &E : Elementos)
        Nombres << NombreResultado(E);
    return Nombres;
}

} // namespace

const TMetaClass &TfGENEUINF::StaticMetaClass()
{
    static const TMetaClass meta = TMetaClass(QStringLiteral("TfGENEUINF"), &TForm::StaticMetaClass())
                                       .Method(QStringLiteral("FormCreate"), &TfGENEUINF::FormCreate)
                                       .Method(QStringLiteral("pbListarClick"), &TfGENEUINF::pbListarClick)
                                       .Method(QStringLiteral("pbSalirClick"), &TfGENEUINF::pbSalirClick);
    return meta;
}

// Builds the fixed controls and wires the events; no report is read here. Query, provider and
// client dataset are each linked to the one before, so they are created in that order. FormCreate
// adds its inputs to PanelInterior, which must exist by then.
TfGENEUINF::TfGENEUINF(TComponent *AOwner) : TForm(AOwner, QStringLiteral("fGENEUINF"))
{
    SetFormStyle(TFormStyle::fsMDIChild);
    SetClientSize(420, 200);
    PanelParametros = Add<TPanel>(this, QStringLiteral("PanelParametros"), TAlign::alClient);
    LBPanelParametros = Add<TLabel>(PanelParametros, QStringLiteral("LBPanelParametros"), TAlign::alTop, [](TLabel &l) {
        l.SetCaption(QStringLiteral("Introduzca los valores de las restricciones del informe"));
        QFont f = l.font();
        f.setBold(true);
        l.setFont(f);
        l.setStyleSheet(QStringLiteral("color: navy"));
        l.SetAlignment(Qt::AlignCenter);
    });
    PanelInterior = Add<TPanel>(PanelParametros, QStringLiteral("PanelInterior"), {8, 24, 404, 60});
    LBSinRestricciones =
        Add<TLabel>(PanelInterior, QStringLiteral("LBSinRestricciones"), TAlign::alClient, [](TLabel &l) {
            l.SetCaption(QStringLiteral("No hay restricciones definidas para este informe"));
            l.SetAlignment(Qt::AlignCenter);
            l.setVisible(false);
        });
    PanelOpciones = Add<TPanel>(this, QStringLiteral("PanelOpciones"), TAlign::alBottom, [](TPanel &p) {
        p.SetHeight(41);
        p.SetCaption(QStringLiteral("Otras opciones"));
    });
    ListarSoloTotales = Add<TCheckBox>(PanelOpciones, QStringLiteral("ListarSoloTotales"), {120, 12, 180, 17},
                                       [](TCheckBox &c) { c.SetCaption(QStringLiteral("Listar Solo Totales")); });
    PanelBotones =
        Add<TPanel>(this, QStringLiteral("PanelBotones"), TAlign::alBottom, [](TPanel &p) { p.SetHeight(41); });
    VisualizacionPrevia =
        Add<TCheckBox>(PanelBotones, QStringLiteral("VisualizacionPrevia"), {8, 12, 140, 17}, [](TCheckBox &c) {
            c.SetCaption(QStringLiteral("Visualización Previa"));
            c.SetChecked(true);
        });
    pbListar = Add<TButton>(PanelBotones, QStringLiteral("pbListar"), {250, 8, 75, 25}, [](TButton &b) {
        b.SetCaption(QStringLiteral("&Listar"));
        b.SetHint(QStringLiteral("Listar por impresora o visualizar en pantalla"));
    });
    pbSalir = Add<TButton>(PanelBotones, QStringLiteral("pbSalir"), {331, 8, 75, 25}, [](TButton &b) {
        b.SetCaption(QStringLiteral("&Salir"));
        b.SetHint(QStringLiteral("Salir sin listar"));
    });
    StatusBar1 = Add<TStatusBar>(this, QStringLiteral("StatusBar1"), TAlign::alBottom);
    QryConsultasSQL = Add<TQVNQuery>(QStringLiteral("QryConsultasSQL"));
    DataSetProvider1 = Add<TDataSetProvider>(QStringLiteral("DataSetProvider1"),
                                             [this](TDataSetProvider &p) { p.SetDataSet(QryConsultasSQL); });
    ClientDataSet1 = Add<TClientDataSet>(QStringLiteral("ClientDataSet1"),
                                         [this](TClientDataSet &c) { c.SetProvider(DataSetProvider1); });
    pbListar->SetOnClick([this](TComponent *Sender) { pbListarClick(Sender); });
    pbSalir->SetOnClick([this](TComponent *Sender) { pbSalirClick(Sender); });
    SetOnCreate([this](TComponent *Sender) { FormCreate(Sender); });
    SetOnShow([this](TComponent *) { ServiciosFormularios().SetInternacionalizacion(*this); });
}

// Expects TituloInformePersonalizado to hold the chosen title on entry. It is replaced by the
// original name, which is the key for both reads and later the caption and the listing's title.
void TfGENEUINF::FormCreate(TComponent *)
{
    TituloInformePersonalizado = NombreOriginalInforme(TituloInformePersonalizado, GrupoGeneradorInformes);
    SentenciaSQL = LeerColumnaFiltro(QStringLiteral("Filtro"), GrupoGeneradorInformes, TituloInformePersonalizado);
    Instrucciones =
        LeerColumnaFiltro(QStringLiteral("Instrucciones"), GrupoGeneradorInformes, TituloInformePersonalizado);
    // Set before the warning, so Disponible() already answers for this report. A statement of
    // blanks counts as none; no inputs are created then and the form is released.
    disponible_ = !SentenciaSQL.trimmed().isEmpty();
    if (!disponible_) {
        MensajeAviso(QStringLiteral("¡El informe no está disponible!"));
        Release();
        return;
    }
    SetCaption(TituloInformePersonalizado);
    CrearParametros();
}

// Creates a label and an input for each parameter, hidden ones included. Parametros, lbParametros
// and edParametros share one index, so skipping a hidden parameter would shift the values after
// it. Visibles counts the shown ones and sets the row: at scale 1 the first label sits at 24 * 1 +
// 5 = 29 and the second at 53.
void TfGENEUINF::CrearParametros()
{
    Parametros = ParametrosConsulta(SentenciaSQL);
    int Visibles = 0;
    for (const TParametroConsulta &P : Parametros) {
        auto *Etiqueta =
            Add<TLabel>(PanelInterior, QStringLiteral("lb") + P.Nombre,
                        {Escala(47), Escala(24) * (Visibles + 1) + 5, Escala(120), Escala(13)}, [&](TLabel &l) {
                            l.SetCaption(SepararPalabras(P.Nombre));
                            QFont f = l.font();
                            f.setBold(true);
                            l.setFont(f);
                            l.setStyleSheet(QStringLiteral("color: navy"));
                        });
        auto *Edicion = Add<TEdit>(PanelInterior, QStringLiteral("ed") + P.Nombre,
                                   {Etiqueta->x() + Etiqueta->width() + 8, Etiqueta->y() - 4, Escala(150), 21},
                                   [&](TEdit &e) { e.SetText(P.Inicial); });
        Etiqueta->setVisible(!P.Oculto);
        Edicion->setVisible(!P.Oculto);
        if (!P.Oculto)
            ++Visibles;
        lbParametros.push_back(Etiqueta);
        edParametros.push_back(Edicion);
    }
    LBSinRestricciones->setVisible(Visibles == 0);
    if (Visibles > 0) {
        // Two visible parameters give 24 * 4 = 96 at scale 1. The form's height is added up from
        // the resized panel, so this line must come before the next.
        PanelInterior->setFixedHeight(Escala(24) * (Visibles + 2));
        SetClientSize(width(), Escala(34) + PanelInterior->y() + PanelInterior->height() + PanelOpciones->height() +
                                   PanelBotones->height() + StatusBar1->height());
        // Focus goes to the first input the user can see. isHidden() reads the flag set by
        // setVisible above, whereas isVisible() would also need the form itself to be on screen.
        for (TEdit *E : edParametros)
            if (!E->isHidden()) {
                E->SetFocus();
                break;
            }
    }
}

bool TfGENEUINF::ValidarParametros()
{
    QStringList Textos;
    for (TEdit *E : edParametros)
        Textos << E->Text();
    return ValidarValoresParametros(Parametros, ValoresParametros(Parametros, Textos), true);
}

// On success leaves ClientDataSet1 open at its first row and returns an empty text. The old result
// is closed before anything else, so a failed validation cannot leave the rows of an earlier run
// to be listed.
QString TfGENEUINF::EjecutarInforme()
{
    ClientDataSet1->Close();
    QryConsultasSQL->Close();
    QryConsultasSQL->SetDatabaseName(NombreConexionSQL(ConexionDatabase));
    // pbListarClick compares this text literally to stay silent, so both literals must change
    // together.
    if (!ValidarParametros())
        return QStringLiteral("Error: Validación Incorrecta");
    QStringList Textos;
    for (TEdit *E : edParametros)
        Textos << E->Text();
    QString Resultado;
    {
        TCursorGuard Cursor(crSQLWait);
        TSentenciaCancelable Cancelable;
        MensajeStatusBar(StatusBar1, QStringLiteral("Ejecutando la consulta..."));
        // What the SQL tool lets the user see and reach, whoever designed the report.
        QryConsultasSQL->SetColumnPolicy(PoliticaUsuarioActual(false));
        try {
            PrepararConsultaParametros(*QryConsultasSQL, SentenciaSQL, Parametros,
                                       ValoresParametros(Parametros, Textos));
            // A report only reads: its stored statement may not write.
            QryConsultasSQL->SetReadOnlyRun(true);
            if (EjecutarQuery(*QryConsultasSQL, QStringLiteral("Open"))) {
                ClientDataSet1->Open();
                ClientDataSet1->First();
            } else {
                Resultado = QStringLiteral("Error: No ha sido posible realizar la consulta SQL");
            }
        } catch (const std::exception &Error) {
            Resultado =
                QStringLiteral("Error: No ha sido posible realizar la consulta SQL. Motivo: ") + TextoExcepcion(Error);
        }
        // Reached after success and after a caught exception alike. The listing reads
        // ClientDataSet1, which stays open, so the query can be closed.
        QryConsultasSQL->Close();
        MensajeStatusBar(StatusBar1, {});
    }
    return Resultado;
}

// Needs ClientDataSet1 open, since it walks its fields. Card format and column format exclude each
// other: cards take their own column and memo sizes and drop groups, sums and widths, while
// columns take all three from the stored definition.
void TfGENEUINF::ConfigurarListado(TfGENELPRO &Listado)
{
    const TDefinicionInforme Definicion = DefinicionDeInstrucciones(Instrucciones);
    const TOpcionesInforme Opciones = OpcionesInformeDeTexto(Definicion.Opciones);
    Listado.SepararPorPaginas = Opciones.SepararPorPaginas;
    Listado.EsFormatoFicha = Opciones.FormatoFicha;
    Listado.ListarSoloTotales = ListarSoloTotales->Checked();
    if (Opciones.FormatoFicha) {
        Listado.NumeroColumnasFicha = Opciones.NumeroColumnasFicha;
        Listado.NumeroLineasMemoFicha = Opciones.NumeroLineasMemoFicha;
        Listado.FormatoColumnas.clear();
        Listado.ColumnasConTotales = QStringLiteral("Ninguna");
        Listado.GroupExpression.clear();
    } else {
        Listado.FormatoColumnas = Definicion.FormatoColumnas;
        // Sums are joined with commas and groups with plus signs: groups PEDIDOS.ZONA and
        // PEDIDOS.CLIENTE become ZONA+CLIENTE.
        Listado.ColumnasConTotales = NombresResultado(Definicion.Sumatorios).join(u',');
        Listado.GroupExpression = NombresResultado(Definicion.Grupos).join(u'+');
        // Entry i of the format belongs to field i of the result, and a width of -1 marks a column
        // to leave out: 10|-1|20 tags the second field. For fields past the end of the list
        // value(i) gives an empty text, which is no -1, so they are not tagged.
        const QStringList Anchos = Definicion.FormatoColumnas.split(u'|');
        for (int i = 0; i < ClientDataSet1->FieldCount(); ++i) {
            double Ancho = 0;
            if (TryStrToFloat(Anchos.value(i), Ancho) && Ancho == -1)
                ClientDataSet1->Fields(i)->SetTag(TfGENELPRO::TagOculto);
        }
    }
    Listado.QuickReport->SetDataSet(ClientDataSet1);
    Listado.QuickReport->SetReportTitle(TituloInformePersonalizado);
    Listado.TieneWordWrap = false;
    Listado.QuickReport->Page().Orientation =
        Opciones.OrientacionApaisada ? TPrinterOrientation::poLandscape : TPrinterOrientation::poPortrait;
    Listado.LBFont = FuenteListado(PanelBotones->font());
}

void TfGENEUINF::pbListarClick(TComponent *)
{
    const QString Resultado = EjecutarInforme();
    if (Resultado == QStringLiteral("Error: Validación Incorrecta"))
        return;
    if (!Resultado.isEmpty()) {
        MensajeAviso(Resultado);
        return;
    }
    std::unique_ptr<TfGENELPRO> Listado(TForm::Create<TfGENELPRO>(nullptr));
    ConfigurarListado(*Listado);
    EmitirListadoInforme(*Listado, VisualizacionPrevia->Checked());
}

void TfGENEUINF::pbSalirClick(TComponent *)
{
    Close();
}

} // namespace qvn
