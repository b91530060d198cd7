/*
 * Runs a stored SQL statement from a form and shows its rows in a grid, or runs it as a process
 * when it is not a query. Opening by description loads the statement, then either runs it at once
 * or shows its prompts and waits for a button. Both ways lead to one method that checks access,
 * fills the client dataset and sets which buttons work. Editing, saving, exporting and printing
 * then act on that dataset, because the query itself is closed after the run.
 */
#include <genew/db/QVNConexiones.h>
#include <genew/informes/Geneusql.h>

#include <genew/core/ServicioSQL.h>
#include <genew/data/Funciones.h>
#include <genew/data/FuncionesTipos.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNComponents.h>
#include <genew/db/QVNQuery.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/dialogs/FuncionesComponentes.h>
#include <genew/dialogs/Geneprog.h>
#include <genew/dialogs/ServiciosFormularios.h>
#include <genew/forms/GanchosPrograma.h>
#include <genew/forms/ItemsFiltroValor.h>
#include <genew/forms/PlantillasControles.h>
#include <genew/forms/UtilidadesFormularios.h>
#include <genew/informes/AlmacenInformes.h>
#include <genew/informes/DefinicionInforme.h>
#include <genew/informes/Geneuinf.h>
#include <genew/listados/Genelpro.h>
#include <genew/listados/ServiciosQR.h>
#include <genew/lists/Genevmem.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/modulo/PoliticaUsuario.h>
#include <genew/modulo/SesionAplicacion.h>
#include <genew/servicios/FiltroValor.h>
#include <genew/servicios/ServiciosRejilla.h>
#include <platform/data/ClientDataSet.h>
#include <platform/data/DataSource.h>
#include <platform/data/Field.h>
#include <platform/data/Provider.h>
#include <platform/ui/Application.h>
#include <platform/ui/DBGrids.h>
#include <platform/ui/Menus.h>

#include <QMdiSubWindow>

#include <algorithm>
#include <memory>

namespace qvn {

namespace {

const QString ErrorConsulta = QStringLiteral("Error: No ha sido posible realizar la consulta SQL");

} // namespace

// One set of functions for the whole program, returned by reference so that it can be replaced.
// The defaults look at ModuloDatos when called, not when the set is built, and do nothing while
// there is none. They are given by position and must follow the member order of
// TGanchosConsultaSQL.
TGanchosConsultaSQL &GanchosConsultaSQL()
{
    static TGanchosConsultaSQL Ganchos{
        [](TDataSet *DataSet, const QString &Fichero) {
            if (ModuloDatos)
                ModuloDatos->ExportarRegistros(DataSet, nullptr, Fichero, {});
        },
        [](TDataSet *DataSet, const QString &Fichero) {
            if (ModuloDatos)
                ModuloDatos->ImportarRegistros(DataSet, nullptr, Fichero, {});
        },
        [](TDataSet *DataSet, const QString &Fichero) {
            if (ModuloDatos)
                ModuloDatos->ExportarRegistrosAExcel(DataSet, nullptr, Fichero, {});
        },
    };
    return Ganchos;
}

// Decides whether a statement is opened for rows or executed, and with that which access it needs.
// Case and leading blanks or line breaks do not matter, so a line break followed by select is
// still a query. Any other beginning, an empty text or a leading SQL comment included, makes it a
// process.
bool EsSentenciaConsulta(const QString &Sentencia)
{
    const QString Texto = QString(Sentencia).replace(u'\r', u' ').replace(u'\n', u' ').trimmed().toUpper();
    return Texto.startsWith(QLatin1String("SELECT")) || Texto.startsWith(QLatin1String("WITH"));
}

// Tells whether changed rows can be written back: the columns with an origin must share one table,
// and the result must hold that table's whole key. With columns CODIGO and NOMBRE of CLIENTES, the
// key CODIGO passes, but CODIGO;EMPRESA fails because a row could not be identified. An unknown
// table or an empty key is refused.
bool ResultadoModificable(const std::vector<TFieldDef> &Campos, const QString &CamposClave)
{
    QString Tabla;
    QStringList Columnas;
    for (const TFieldDef &C : Campos) {
        if (C.OriginTable.isEmpty())
            continue;
        if (!Tabla.isEmpty() && C.OriginTable.compare(Tabla, Qt::CaseInsensitive) != 0)
            return false;
        Tabla = C.OriginTable;
        Columnas << C.OriginColumn.toUpper();
    }
    const QStringList Clave = CamposClave.toUpper().split(u';', Qt::SkipEmptyParts);
    if (Tabla.isEmpty() || Clave.isEmpty())
        return false;
    for (const QString &K : Clave)
        if (!Columnas.contains(K.trimmed()))
            return false;
    return true;
}

const TMetaClass &TfGENEUSQL::StaticMetaClass()
{
    static const TMetaClass meta =
        TMetaClass(QStringLiteral("TfGENEUSQL"), &TForm::StaticMetaClass())
            .Method(QStringLiteral("pbEditarClick"), &TfGENEUSQL::pbEditarClick)
            .Method(QStringLiteral("DBGrid1EditButtonClick"), &TfGENEUSQL::DBGrid1EditButtonClick)
            .Method(QStringLiteral("pbEjecutarClick"), &TfGENEUSQL::pbEjecutarClick)
            .Method(QStringLiteral("pbGuardar_CambiosClick"), &TfGENEUSQL::pbGuardar_CambiosClick)
            .Method(QStringLiteral("pbImportarClick"), &TfGENEUSQL::pbImportarClick)
            .Method(QStringLiteral("pbExportarClick"), &TfGENEUSQL::pbExportarClick)
            .Method(QStringLiteral("pbExcel_ExportarClick"), &TfGENEUSQL::pbExcel_ExportarClick)
            .Method(QStringLiteral("pbImprimirClick"), &TfGENEUSQL::pbImprimirClick)
            .Method(QStringLiteral("pbSalirClick"), &TfGENEUSQL::pbSalirClick)
            // The user menu knows the form only by name: it runs the query its item names.
            .Method(QStringLiteral("EjecutarConsultaSQL"), &TfGENEUSQL::EjecutarConsultaSQLItem);
    return meta;
}

// Builds controls, data path and menu, but runs nothing. Query, provider, client dataset and data
// source are each linked to the one before, and the grid reads from the last, so the order of
// creation matters. Buttons that need rows start disabled until EjecutarConsulta enables them.
TfGENEUSQL::TfGENEUSQL(TComponent *AOwner) : TForm(AOwner, QStringLiteral("fGENEUSQL"))
{
    SetFormStyle(TFormStyle::fsMDIChild);
    SetClientSize(640, 420);
    PanelBotones = Add<TPanel>(this, QStringLiteral("PanelBotones"), TAlign::alTop, [](TPanel &p) { p.SetHeight(30); });
    int Izquierda = 2;
    // Places the buttons from left to right: each is 26 wide and moves Izquierda on by 28, so they
    // start at 2, 30, 58 and so on. The order of the calls is the order on the bar.
    const auto Boton = [&](const char *Nombre, const char *Pista, bool Activo) {
        auto *B =
            Add<TSpeedButton>(PanelBotones, QString::fromLatin1(Nombre), {Izquierda, 2, 26, 26}, [&](TSpeedButton &b) {
                b.SetHint(QString::fromUtf8(Pista));
                b.setEnabled(Activo);
            });
        Izquierda += 28;
        return B;
    };
    pbEditar = Boton("pbEditar", "Activar/Desactivar Modificación de Datos", true);
    pbEditar->setCheckable(true);
    pbEjecutar = Boton("pbEjecutar", "Ejecutar la sentencia SQL (F9)", true);
    pbGuardar_Cambios = Boton("pbGuardar_Cambios", "Guardar los cambios realizados en la consulta", false);
    pbFont = Boton("pbFont", "Cambio de Tipo de Letra (Pantalla e Impresora)", true);
    pbImportar = Boton("pbImportar", "Importar los datos desde un fichero de texto (ASCII)", false);
    pbExportar = Boton("pbExportar", "Exportar los datos a un fichero de texto (ASCII)", false);
    pbExcel_Exportar = Boton("pbExcel_Exportar", "Exportar los datos a una Hoja Excel", false);
    pbImprimir = Boton("pbImprimir", "Imprimir los datos (en impresora)", false);
    pbImprimir2_Apaisado =
        Boton("pbImprimir2_Apaisado", "Imprimir los datos (en impresora en formato apaisado)", false);
    pbSalir = Boton("pbSalir", "", true);
    pbSalir->SetCaption(QStringLiteral("&Salir"));
    PanelParametros = Add<TPanel>(this, QStringLiteral("PanelParametros"), TAlign::alTop, [](TPanel &p) {
        p.SetHeight(80);
        p.setVisible(false);
    });
    LBPanelParametros = Add<TLabel>(PanelParametros, QStringLiteral("LBPanelParametros"), TAlign::alTop, [](TLabel &l) {
        QFont f = l.font();
        f.setBold(true);
        l.setFont(f);
        l.setStyleSheet(QStringLiteral("color: navy"));
        l.SetAlignment(Qt::AlignCenter);
    });
    PanelInterior = Add<TPanel>(PanelParametros, QStringLiteral("PanelInterior"), {8, 20, 573, 50});
    pbAplicar = Add<TButton>(PanelInterior, QStringLiteral("pbAplicar"), {0, 0, 60, 21},
                             [](TButton &b) { b.SetCaption(QStringLiteral("Aplicar")); });
    StatusBar1 = Add<TStatusBar>(this, QStringLiteral("StatusBar1"), TAlign::alBottom);
    DBGrid1 =
        Add<TQVNDBGrid>(this, QStringLiteral("DBGrid1"), TAlign::alClient, [](TQVNDBGrid &g) { g.SetReadOnly(true); });
    QryConsultasSQL = Add<TQVNQuery>(QStringLiteral("QryConsultasSQL"));
    DataSetProvider1 = Add<TDataSetProvider>(QStringLiteral("DataSetProvider1"),
                                             [this](TDataSetProvider &p) { p.SetDataSet(QryConsultasSQL); });
    ClientDataSet1 = Add<TClientDataSet>(QStringLiteral("ClientDataSet1"),
                                         [this](TClientDataSet &c) { c.SetProvider(DataSetProvider1); });
    DataSource1 =
        Add<TDataSource>(QStringLiteral("DataSource1"), [this](TDataSource &d) { d.SetDataSet(ClientDataSet1); });
    DBGrid1->SetDataSource(DataSource1);
    PopupMenu1 = Add<TPopupMenu>(QStringLiteral("PopupMenu1"));
    const auto Item = [this](const char *Nombre, const char *Texto, std::function<void(TComponent *)> Accion) {
        auto *I = Add<TMenuItem>(QString::fromLatin1(Nombre), [&](TMenuItem &m) {
            m.SetCaption(QString::fromUtf8(Texto));
            if (Accion)
                m.SetOnClick(std::move(Accion));
        });
        PopupMenu1->Add(I);
        return I;
    };
    const TItemsFiltroValor porValor = AgregarItemsFiltroValor(
        *this, *PopupMenu1, [this](TComponent *S) { FiltrarRegistrosporValorClick(S); }, {.Sufijo = {}});
    FiltrarRegistrosporValorIgualA = porValor.IgualA;
    FiltrarRegistrosporValorDesde = porValor.Desde;
    FiltrarRegistrosporValorHasta = porValor.Hasta;
    Item("N1", "-", nullptr);
    CancelarFiltros1 =
        Item("CancelarFiltros1", "&Cancelar Filtros", [this](TComponent *S) { CancelarFiltrosClick(S); });
    DBGrid1->SetPopupMenu(PopupMenu1);
    // The memo cell's text viewer, as its ellipsis button would open it.
    DBGrid1->SetOnDblClick([this](TComponent *S) { DBGrid1EditButtonClick(S); });
    DBGrid1->SetOnEditButtonClick([this](TComponent *S) { DBGrid1EditButtonClick(S); });

    pbEditar->SetOnClick([this](TComponent *S) { pbEditarClick(S); });
    pbEjecutar->SetOnClick([this](TComponent *S) { pbEjecutarClick(S); });
    pbAplicar->SetOnClick([this](TComponent *S) { pbEjecutarClick(S); });
    pbGuardar_Cambios->SetOnClick([this](TComponent *S) { pbGuardar_CambiosClick(S); });
    pbFont->SetOnClick([this](TComponent *S) { pbFontClick(S); });
    pbImportar->SetOnClick([this](TComponent *S) { pbImportarClick(S); });
    pbExportar->SetOnClick([this](TComponent *S) { pbExportarClick(S); });
    pbExcel_Exportar->SetOnClick([this](TComponent *S) { pbExcel_ExportarClick(S); });
    pbImprimir->SetOnClick([this](TComponent *) { Imprimir(false); });
    pbImprimir2_Apaisado->SetOnClick([this](TComponent *) { Imprimir(true); });
    pbSalir->SetOnClick([this](TComponent *S) { pbSalirClick(S); });
    SetOnShow([this](TComponent *) { ServiciosFormularios().SetInternacionalizacion(*this); });
    // Closing frees the form. EjecutarConsultaSQL may close it itself, so its caller must not
    // count on the form afterwards.
    SetOnClose([](TComponent *, TCloseAction &Action) { Action = TCloseAction::caFree; });
}

// Access is looked up under the caption, so it depends on EjecutarConsultaSQL having set the
// caption to the query's description. Without ModuloDatos the answer is no.
bool TfGENEUSQL::TieneAccesoTotal() const
{
    return ModuloDatos && ModuloDatos->TipoAccesoPrograma(SesionAplicacion.CodigoUsuario, Caption(),
                                                          QStringLiteral("Silenciosa")) == AccesoTotal;
}

// Opens a stored query by its description. The caption is set first because the access check, its
// warnings and the printed title read it. A query with parameters stops once the prompts are
// shown; one without runs now.
void TfGENEUSQL::EjecutarConsultaSQL(const QString &Descripcion)
{
    SetCaption(Descripcion);
    const QString Nombre = NombreOriginalInforme(Descripcion, GrupoConsultasSQL);
    SentenciaSQL = LeerColumnaFiltro(QStringLiteral("Filtro"), GrupoConsultasSQL, Nombre);
    if (SentenciaSQL.trimmed().isEmpty())
        return;
    Instrucciones = LeerColumnaFiltro(QStringLiteral("Instrucciones"), GrupoConsultasSQL, Nombre);
    if (!ConsultaEjecutableDesdeMenu(Instrucciones)) {
        MensajeAviso(QStringLiteral("¡Vd. no tiene acceso a la consulta!"));
        return;
    }
    Parametros = ParametrosConsulta(SentenciaSQL);
    EsConsultaInteractiva = !Parametros.empty();
    if (EsConsultaInteractiva) {
        EjecutarConsultaInteractiva(SentenciaSQL, Instrucciones);
        return;
    }
    // The form stays only if there are rows to look at: it closes after a failed run, and also
    // after a process that ended well, as that has no result to show.
    if (!EjecutarConsulta(SentenciaSQL, Instrucciones).isEmpty() || !EsSentenciaConsulta(SentenciaSQL))
        Close();
}

void TfGENEUSQL::EjecutarConsultaSQLItem(TComponent *Sender)
{
    if (const auto *Item = dynamic_cast<const TMenuItem *>(Sender)) {
        QString Nombre = Item->Caption();
        // Takes out the first ampersand, the mark of the shortcut key, so the item &Ventas looks
        // up Ventas.
        if (const qsizetype Atajo = Nombre.indexOf(u'&'); Atajo >= 0)
            Nombre.remove(Atajo, 1);
        EjecutarConsultaSQL(Nombre);
    }
}

// Builds the prompts in two columns and shows them, without running the statement. Hidden
// parameters get controls too, so that lbParametros and edParametros keep the index of Parametros;
// V and R count the visible ones.
void TfGENEUSQL::EjecutarConsultaInteractiva(const QString &Sentencia, const QString &)
{
    const int V = ParametrosVisibles(Parametros);
    // The widths leave room for the Aplicar button after the last input. At scale 1 a lone input
    // ends at 1 + 104 + 140 = 245 and the button at 309, within 325. With an even count the last
    // input ends at 493 and the button at 557, within 573. With three, five and so on, the last
    // input is on the left, so 494 for the two columns is enough.
    const int Ancho = Escala(V == 1 ? 325 : V % 2 ? 494 : 573);
    const int Alto = Escala(24) * ((V + 1) / 2) + 2;
    PanelInterior->resize(Ancho, Alto);
    PanelParametros->SetHeight(Escala(30) + Alto);
    PanelInterior->move((PanelParametros->width() - Ancho) / 2, (PanelParametros->height() - Alto) / 2 + 8);
    int R = 0;
    TEdit *Ultima = nullptr;
    for (const TParametroConsulta &P : Parametros) {
        // R is the place among the visible prompts: its parity picks the column and its half the
        // row. The fourth, R = 3, goes to left 249 and row 1, with the label at 1 + 24 + 4 = 29
        // and its input 4 higher.
        const int Izquierda = Escala(R % 2 ? 249 : 1);
        const int Arriba = Escala(1) + Escala(24) * (R / 2) + Escala(4);
        auto *Etiqueta = Add<TLabel>(PanelInterior, QStringLiteral("lb") + P.Nombre,
                                     {Izquierda, Arriba, Escala(100), Escala(13)}, [&](TLabel &l) {
                                         l.SetCaption(SepararPalabras(P.Nombre));
                                         l.setStyleSheet(QStringLiteral("color: navy"));
                                     });
        auto *Edicion =
            Add<TEdit>(PanelInterior, P.Nombre, {Izquierda + Escala(104), Arriba - Escala(4), Escala(140), 21},
                       [&](TEdit &e) { e.SetText(P.Inicial); });
        Etiqueta->setVisible(!P.Oculto);
        Edicion->setVisible(!P.Oculto);
        if (P.Oculto) {
            Edicion->setFocusPolicy(Qt::NoFocus);
        } else {
            Ultima = Edicion;
            ++R;
        }
        lbParametros.push_back(Etiqueta);
        edParametros.push_back(Edicion);
    }
    if (Ultima)
        pbAplicar->SetBounds(Ultima->x() + Ultima->width() + Escala(4), Ultima->y(), pbAplicar->width(),
                             Ultima->height());
    PanelParametros->setVisible(true);
    // A process brings back no rows, so the grid is hidden and the buttons for font and editing
    // are disabled.
    if (EsSentenciaConsulta(Sentencia)) {
        LBPanelParametros->SetCaption(QStringLiteral("Introduzca los valores para la consulta"));
    } else {
        LBPanelParametros->SetCaption(QStringLiteral("Introduzca los datos para realizar el proceso"));
        pbFont->setEnabled(false);
        pbEditar->setEnabled(false);
        DBGrid1->setVisible(false);
    }
    SetWindowState(TWindowState::wsNormal);
    for (TEdit *E : edParametros)
        if (!E->isHidden()) {
            E->SetFocus();
            break;
        }
}

QStringList TfGENEUSQL::TextosParametros() const
{
    QStringList Textos;
    for (const TEdit *E : edParametros)
        Textos << E->Text();
    return Textos;
}

bool TfGENEUSQL::ValidarParametros()
{
    return ValidarValoresParametros(Parametros, ValoresParametros(Parametros, TextosParametros()), false);
}

// Shared by the direct run, the run button and Aplicar. The previous result is closed and its
// export, import and save buttons go off before anything is checked, so a run that stops early
// leaves no old rows on view.
QString TfGENEUSQL::EjecutarConsulta(const QString &Sentencia, const QString &)
{
    for (TSpeedButton *B : {pbExportar, pbImportar, pbGuardar_Cambios})
        B->setEnabled(false);
    ClientDataSet1->Close();
    QryConsultasSQL->Close();
    QryConsultasSQL->SetDatabaseName(NombreConexionSQL(ConexionDatabase));
    if (!ValidarParametros())
        return {};
    const bool Consulta = EsSentenciaConsulta(Sentencia);
    // Editing has to be switched on before the run. A process ignores the edit button but needs
    // the same total access.
    const bool Modificacion = Consulta && pbEditar->Down();
    // Only a user with total access to the query may change data with it.
    if ((!Consulta || Modificacion) && !TieneAccesoTotal()) {
        MensajeAviso(
            QStringLiteral("¡Es necesario tener acceso total a ") + Caption() +
            (Consulta ? QStringLiteral(" para modificar sus datos!") : QStringLiteral(" para realizar el proceso!")));
        return ErrorConsulta;
    }
    QString Resultado;
    {
        TCursorGuard Cursor(crSQLWait);
        TSentenciaCancelable Cancelable;
        // A query with prompts says it in the status bar; one without, in the progress window.
        const QString Aviso =
            Consulta ? QStringLiteral("Ejecutando la consulta...") : QStringLiteral("Procesando datos...");
        if (EsConsultaInteractiva)
            MensajeStatusBar(StatusBar1, Aviso);
        else if (ModuloDatos)
            ModuloDatos->MensajeProgreso(QStringLiteral("ON"), QStringLiteral("Consulta SQL"), Aviso);
        // What the SQL tool lets the user see and reach, whoever saved the query.
        QryConsultasSQL->SetColumnPolicy(PoliticaUsuarioActual(!Consulta || Modificacion));
        try {
            PrepararConsultaParametros(*QryConsultasSQL, Sentencia, Parametros,
                                       ValoresParametros(Parametros, TextosParametros()));
            // A query runs read-only even when its rows are to be edited, since changes are
            // written later by ApplyUpdates and not by this statement. The live request is on for
            // editing and for a process.
            QryConsultasSQL->SetReadOnlyRun(Consulta);
            QryConsultasSQL->SetRequestLive(!Consulta || Modificacion);
            if (EjecutarQuery(*QryConsultasSQL, Consulta ? QStringLiteral("Open") : QStringLiteral("ExecSQL"))) {
                if (Consulta) {
                    ClientDataSet1->SetReadOnly(!Modificacion);
                    ClientDataSet1->Open();
                    ClientDataSet1->First();
                    // Keeps the mode these rows were read in. pbEditar can be toggled afterwards
                    // without a new run, so saving looks at this field instead of at the button.
                    modificacionEjecutada_ = Modificacion;
                    pbExportar->setEnabled(true);
                    pbImportar->setEnabled(Modificacion);
                    pbGuardar_Cambios->setEnabled(Modificacion);
                    DBGrid1->SetReadOnly(!Modificacion);
                    ConfigurarGrid();
                    AjustarAnchos();
                    SetWindowState(TWindowState::wsNormal);
                } else {
                    MensajeInformacion(QStringLiteral("El proceso ha finalizado correctamente"));
                }
                // Cleared after AjustarAnchos, which resizes the form only while this is still
                // true.
                EsPrimeraConsulta = false;
            } else {
                Resultado = ErrorConsulta;
            }
        } catch (const std::exception &Error) {
            MensajeAviso(TextoExcepcion(Error));
            Resultado = ErrorConsulta;
        }
        // Reached after success, a false result and a caught exception alike, so the progress
        // notice below is also taken away on failure. The rows stay in ClientDataSet1.
        QryConsultasSQL->Close();
        // pbExportar went off at the start and came on only if rows arrived, so it serves here as
        // the sign that there is something to print or export.
        for (TSpeedButton *B : {pbExcel_Exportar, pbImprimir, pbImprimir2_Apaisado})
            B->setEnabled(pbExportar->isEnabled());
        if (EsConsultaInteractiva)
            MensajeStatusBar(StatusBar1, {});
        else if (ModuloDatos)
            ModuloDatos->MensajeProgreso(QStringLiteral("OFF"), {}, {});
    }
    ServiciosFormularios().SetInternacionalizacion(*this);
    return Resultado;
}

// Applies the stored font, sets up the fields and then sizes the columns, in that order, because
// the widths are measured with the grid's final font. AjustarAnchos works from these widths
// afterwards.
void TfGENEUSQL::ConfigurarGrid()
{
    // Expects four parts separated by commas: family, style, one that is not read here, and size.
    // With any other number of parts the grid's font stays. MS Sans Serif and the sizes 8 and 9
    // leave the grid's own family and size alone, so Arial with 12 changes both, while MS Sans
    // Serif with 8 changes at most the style.
    const QStringList Fuente = ValorParametro(QStringLiteral("Font"), Instrucciones).split(u',');
    if (Fuente.size() == 4) {
        QFont F = DBGrid1->font();
        if (!Fuente[0].trimmed().isEmpty() && Fuente[0].trimmed() != QLatin1String("MS Sans Serif"))
            F.setFamily(Fuente[0].trimmed());
        const TFontStyles Estilo = EstiloFuenteDeNombre(Fuente[1].trimmed());
        F.setBold(Estilo & fsBold);
        F.setItalic(Estilo & fsItalic);
        F.setUnderline(Estilo & fsUnderline);
        bool Ok = false;
        const int Tamano = Fuente[3].trimmed().toInt(&Ok);
        if (Ok && Tamano > 0 && Tamano != 8 && Tamano != 9)
            F.setPointSize(Tamano);
        DBGrid1->setFont(F);
    }
    DBGrid1->setStyleSheet(QStringLiteral("QHeaderView::section { color: navy; }"));
    ConfigurarCamposResultado(*ClientDataSet1);
    // A field's width in characters becomes pixels through the letter A: 10 characters at 8 pixels
    // give 82 with the margin of 2. Memos get a fixed 200, scaled.
    const int AnchoLetra = DBGrid1->fontMetrics().horizontalAdvance(u'A');
    for (int i = 0; i < DBGrid1->Columns().Count(); ++i) {
        TColumn *Columna = DBGrid1->Columns().Items(i);
        if (const TField *Campo = Columna->Field())
            Columna->SetWidth(Campo->DataType() == TFieldType::ftMemo ? Escala(200)
                                                                      : AnchoCampo(Campo) * AnchoLetra + 2);
    }
}

// The first rows shown widen the form to its columns (within the standard
// width and the prompts'); the columns then fill a wider grid.
void TfGENEUSQL::AjustarAnchos()
{
    const int Columnas = GeTQVNDBGridColumnsSize(DBGrid1);
    // Applies when the columns are narrower than the form. At scale 1, columns of 620 in a form of
    // 640, with the prompt panel at 573, give the largest of 660, 640 and 613, so 660.
    if (EsPrimeraConsulta && Columnas < width()) {
        const int Ancho = std::max({Columnas + Escala(40), Escala(640), PanelInterior->width() + Escala(40)});
        resize(Ancho, height());
        if (!EsConsultaInteractiva)
            if (QWidget *Marco = MdiSubWindow(); Marco && Marco->parentWidget())
                Marco->move((Marco->parentWidget()->width() - Marco->width()) / 2,
                            (Marco->parentWidget()->height() - Marco->height()) / 2);
    }
    // width() is read again here, since the resize above may have changed it.
    if (Columnas < width())
        RedimensionarDBGrid(DBGrid1);
}

// Switching off acts at once on the rows shown. Switching on does not: access, column policy and
// read-only mode are decided in EjecutarConsulta, so the user is told to run the query again.
void TfGENEUSQL::pbEditarClick(TComponent *)
{
    if (!pbEditar->Down()) {
        pbImportar->setEnabled(false);
        DBGrid1->SetReadOnly(true);
        ClientDataSet1->SetReadOnly(true);
        return;
    }
    QryConsultasSQL->SetRequestLive(true);
    MensajeInformacion(QStringLiteral("Para hacer efectiva la activación de la Modificación de Datos debe volver a "
                                      "ejecutar la consulta."));
}

void TfGENEUSQL::pbEjecutarClick(TComponent *)
{
    EjecutarConsulta(SentenciaSQL, Instrucciones);
}

// Saves the edited rows of a run made with editing on. The table is taken from the last column
// with an origin; if there are several tables it does not matter which, because
// ResultadoModificable then refuses. Without ModuloDatos the key is empty and the result is
// refused too.
void TfGENEUSQL::pbGuardar_CambiosClick(TComponent *)
{
    if (!ClientDataSet1->Active() || !modificacionEjecutada_)
        return;
    QString Tabla;
    for (const TFieldDef &C : ClientDataSet1->FieldDefs())
        if (!C.OriginTable.isEmpty())
            Tabla = C.OriginTable;
    const QString Clave = ModuloDatos && !Tabla.isEmpty() ? ModuloDatos->NombreCamposIndice(Tabla) : QString();
    if (!ResultadoModificable(ClientDataSet1->FieldDefs(), Clave)) {
        MensajeAviso(QStringLiteral("¡Los datos de esta consulta no pueden modificarse! Sólo se guardan los cambios de "
                                    "una consulta sobre una tabla que incluya todos los campos de su clave."));
        return;
    }
    try {
        // Posts a row still being edited, so that its changes are part of what ApplyUpdates sends.
        ClientDataSet1->CheckBrowseMode();
        // No errors are tolerated, so one rejected row is enough to hold back the whole set; the
        // return value is the number of errors.
        if (ClientDataSet1->ApplyUpdates(0) > 0)
            MensajeAviso(QStringLiteral("¡No ha sido posible grabar los cambios realizados! Ninguno de ellos ha sido "
                                        "grabado."));
    } catch (const std::exception &Error) {
        MensajeAviso(QStringLiteral("¡No ha sido posible grabar el registro!. Motivo: ") + TextoExcepcion(Error));
    }
}

void TfGENEUSQL::pbImportarClick(TComponent *)
{
    // The hook may have been replaced by an empty function; the click then does nothing. Both
    // exports below follow the same rule.
    if (GanchosConsultaSQL().ImportarRegistros)
        GanchosConsultaSQL().ImportarRegistros(ClientDataSet1, QStringLiteral("SQL.TXT"));
}

void TfGENEUSQL::pbExportarClick(TComponent *)
{
    if (GanchosConsultaSQL().ExportarRegistros)
        GanchosConsultaSQL().ExportarRegistros(ClientDataSet1, QStringLiteral("SQL.TXT"));
}

void TfGENEUSQL::pbExcel_ExportarClick(TComponent *)
{
    if (GanchosConsultaSQL().ExportarRegistrosAExcel)
        GanchosConsultaSQL().ExportarRegistrosAExcel(ClientDataSet1, QStringLiteral("SQL.XLS"));
}

// Opens the text of the selected memo cell. A double click on a cell of another type also ends up
// here, so those cells and a closed dataset are passed over. The grid's read-only state chooses
// between Visor, which gives nothing back, and Editor, whose returned text is stored in the field.
void EditarMemoRejilla(TQVNDBGrid &Rejilla, TDataSet &Datos,
                       const std::function<void(TDataSet *, const QString &, const QString &)> &Visor,
                       const std::function<QString(TDataSet *, const QString &, const QString &)> &Editor)
{
    TField *Campo = Rejilla.SelectedField();
    if (!Campo || Campo->DataType() != TFieldType::ftMemo || !Datos.Active())
        return;
    const QString Titulo = QStringLiteral("Consultas SQL; Campo ") + Campo->FieldName();
    try {
        if (Rejilla.ReadOnly()) {
            Visor(&Datos, Titulo, Campo->FieldName());
            return;
        }
        Datos.Edit();
        Campo->SetAsString(Editor(&Datos, Titulo, Campo->FieldName()));
    } catch (const std::exception &) {
    }
}

void ConfigurarCamposResultado(TDataSet &Datos)
{
    for (int i = 0; i < Datos.FieldCount(); ++i) {
        TField *Campo = Datos.Fields(i);
        // Its values may already be NULL; the column stays out of grid, spreadsheet and print by name too.
        if (ModuloDatos && ModuloDatos->EsCampoNoVisibleUsuarioActual(Campo->FieldName())) {
            Campo->SetVisible(false);
            Campo->SetTag(TfGENELPRO::TagOculto);
        }
        Campo->SetDisplayLabel(AbreviarTexto(Campo->FieldName(), 1));
        switch (Campo->DataType()) {
        case TFieldType::ftFloat:
        case TFieldType::ftBCD:
        case TFieldType::ftFMTBcd:
            Campo->SetDisplayFormat(ReasignaPlantilla(Campo->FieldName()));
            break;
        case TFieldType::ftDateTime:
            // A date-time field is told apart by its name: HORAENTRADA shows as a time, FECHA as a
            // date.
            if (Campo->FieldName().toUpper().contains(QLatin1String("HORA"))) {
                Campo->SetDisplayFormat(QStringLiteral("hh:nn:ss"));
                Campo->SetOnGetText(GetTextHora);
            } else {
                Campo->SetOnGetText(GetTextFecha);
            }
            break;
        case TFieldType::ftMemo:
            // Drawn on one line: its line breaks as blanks.
            Campo->SetOnGetText([](TField *Sender, QString &Texto, bool Mostrado) {
                Texto = Sender->AsString();
                // When the text is not asked for display it stays as stored. The pair is replaced
                // first, so a Windows line break becomes one blank and not two.
                if (Mostrado)
                    Texto.replace(QStringLiteral("\r\n"), QStringLiteral(" "))
                        .replace(u'\n', u' ')
                        .replace(u'\r', u' ');
            });
            break;
        default:
            break;
        }
    }
}

// Prints a dataset with totals on all columns and word wrap, after asking whether to preview. Only
// the answer SI previews; any other, an empty one included, prints. The listing has no owner and
// is freed on return.
void ImprimirResultadoConsulta(TDataSet &Datos, const QString &Titulo, bool Apaisado, const QFont &Fuente)
{
    std::unique_ptr<TfGENELPRO> Listado(TForm::Create<TfGENELPRO>(nullptr));
    Listado->QuickReport->SetDataSet(&Datos);
    Listado->QuickReport->SetReportTitle(Titulo);
    Listado->QuickReport->Page().Orientation =
        Apaisado ? TPrinterOrientation::poLandscape : TPrinterOrientation::poPortrait;
    Listado->TieneWordWrap = true;
    Listado->ColumnasConTotales = QStringLiteral("Todas");
    Listado->LBFont = FuenteListado(Fuente);
    QString Respuesta;
    MensajeConfirmacion(QStringLiteral("¿Desea realizar una visualización previa?"), QStringLiteral("NO"), Respuesta);
    EmitirListadoInforme(*Listado, Respuesta == QLatin1String("SI"));
}

void TfGENEUSQL::Imprimir(bool Apaisado)
{
    // Before the first run, and after one that stops in validation, there is no open result and
    // nothing is printed.
    if (ClientDataSet1->Active())
        ImprimirResultadoConsulta(*ClientDataSet1, Caption(), Apaisado, DBGrid1->font());
}

// The button calls Imprimir directly; this method serves callers that reach it by name through the
// metaclass.
void TfGENEUSQL::pbImprimirClick(TComponent *)
{
    Imprimir(false);
}

void TfGENEUSQL::pbSalirClick(TComponent *)
{
    Close();
}

void TfGENEUSQL::DBGrid1EditButtonClick(TComponent *)
{
    EditarMemoRejilla(*DBGrid1, *ClientDataSet1, &VisorCampoTexto, [](TDataSet *D, const QString &T, const QString &C) {
        return VisualizarAsignarCampoTexto(D, T, C);
    });
}

void TfGENEUSQL::pbFontClick(TComponent *)
{
    // Works on a copy, so cancelling the dialog leaves the grid as it was. Imprimir uses the
    // grid's font, so the choice reaches paper too, until a run applies a font stored with the
    // query.
    QFont Fuente = DBGrid1->font();
    if (DialogoFuente && DialogoFuente(Fuente))
        DBGrid1->setFont(Fuente);
}

void TfGENEUSQL::FiltrarRegistrosporValorClick(TComponent *Sender)
{
    // The qvn:: prefix is needed: without it the name means this method, which takes one argument,
    // and the call would not compile.
    qvn::FiltrarRegistrosporValorClick(Sender, DBGrid1);
}

void TfGENEUSQL::CancelarFiltrosClick(TComponent *)
{
    try {
        // Filtering is turned off first, so the text is cleared while no filter is in force.
        ClientDataSet1->SetFiltered(false);
        ClientDataSet1->SetFilter({});
    } catch (const std::exception &) {
    }
}

} // namespace qvn
