#include "Genemlis.h"

#include "GanchosListas.h"
#include "Genedeta.h"

#include <genew/data/Formulas.h>
#include <genew/data/Funciones.h>
#include <genew/data/FuncionesTipos.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNDataSource.h>
#include <genew/db/QVNTable.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/dialogs/FuncionesComponentes.h>
#include <genew/dialogs/ServiciosFormularios.h>
#include <genew/forms/DibujoEstandar.h>
#include <genew/forms/ItemsFiltroValor.h>
#include <genew/forms/PlantillasControles.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/search/BusquedaRegistros.h>
#include <genew/servicios/FiltroValor.h>
#include <genew/servicios/SeleccionOpciones.h>
#include <genew/servicios/ServiciosRejilla.h>
#include <platform/base/Exception.h>
#include <platform/rtl/Conversions.h>
#include <platform/rtl/Formatting.h>
#include <platform/ui/Application.h>

#include <QFontMetrics>

namespace qvn {

TGeometriaDialogo GeometriaLista;

namespace {

bool EnEdicion(const TDataSet &DataSet)
{
    const TDataSetState estado = DataSet.State();
    return estado == TDataSetState::dsEdit || estado == TDataSetState::dsInsert || estado == TDataSetState::dsSetKey;
}

// The number a field holds, 0 when it holds none.
double NumeroDeCampo(const TField *Campo)
{
    if (!Campo)
        return 0;
    double valor = 0;
    return TryStrToFloat(Campo->AsString(), valor) ? valor : 0;
}

QString TextoNumero(double Valor)
{
    return QString::number(Valor, 'f', 10);
}

bool EsCampoFlotante(const TField *Campo)
{
    return Campo->DataType() == TFieldType::ftFloat || Campo->DataType() == TFieldType::ftBCD ||
           Campo->DataType() == TFieldType::ftCurrency || Campo->DataType() == TFieldType::ftFMTBcd;
}

} // namespace

QString LineaDeFila(const TDataSet &DataSet, int Desde, int Hasta, bool SeparadorFinal)
{
    QStringList valores;
    for (int i = Desde; i <= Hasta && i < DataSet.FieldCount(); ++i)
        valores.append(LineaDeValor(DataSet.Fields(i)->AsString()));
    QString linea = valores.join(QLatin1Char('|'));
    if (SeparadorFinal && !valores.isEmpty())
        linea += QLatin1Char('|');
    return linea;
}

const TMetaClass &TfGENEMLIS::StaticMetaClass()
{
    static const TMetaClass meta =
        TMetaClass(QStringLiteral("TfGENEMLIS"), &TForm::StaticMetaClass())
            .Method(QStringLiteral("FormCreate"), &TfGENEMLIS::FormCreate)
            .Method(QStringLiteral("FormShow"), &TfGENEMLIS::FormShow)
            .Method(QStringLiteral("FormResize"), &TfGENEMLIS::FormResize)
            .Method(QStringLiteral("DBGrid1DblClick"), &TfGENEMLIS::DBGrid1DblClick)
            .Method(QStringLiteral("pbRestablecerClick"), &TfGENEMLIS::pbRestablecerClick)
            .Method(QStringLiteral("FiltrarRegistrosporValorClick"), &TfGENEMLIS::FiltrarRegistrosporValorClick)
            .Method(QStringLiteral("CancelarFiltrosClick"), &TfGENEMLIS::CancelarFiltrosClick)
            .Method(QStringLiteral("VerDetalleClick"), &TfGENEMLIS::VerDetalleClick)
            .Method(QStringLiteral("ListadoProgramableClick"), &TfGENEMLIS::ListadoProgramableClick);
    return meta;
}

TfGENEMLIS::TfGENEMLIS(TComponent *AOwner) : TForm(AOwner, QStringLiteral("fGENEMLIS"))
{
    SetCaption(QStringLiteral("Mantenimiento de Lista"));
    SetClientSize(520, 360);
    SetKeyPreview(true);
    QFont marino = font();
    PanelControl = Add<TPanel>(this, QStringLiteral("PanelControl"), TAlign::alBottom, [](TPanel &p) {
        p.SetHeight(33);
        p.SetBevelOuter(TBevelCut::bvNone);
    });
    pbAceptar = Add<TButton>(PanelControl, QStringLiteral("pbAceptar"), {140, 4, 75, 25}, [](TButton &b) {
        b.SetCaption(QStringLiteral("&Aceptar"));
        b.SetHint(QStringLiteral("Aceptar los datos actuales"));
        b.SetModalResult(mrOk);
    });
    pbRestablecer = Add<TButton>(PanelControl, QStringLiteral("pbRestablecer"), {222, 4, 75, 25}, [](TButton &b) {
        b.SetCaption(QStringLiteral("&Restablecer"));
        b.SetHint(QStringLiteral("Restablecer los datos originales"));
    });
    pbCancelar = Add<TButton>(PanelControl, QStringLiteral("pbCancelar"), {304, 4, 75, 25}, [](TButton &b) {
        b.SetCaption(QStringLiteral("&Cancelar"));
        b.SetHint(QStringLiteral("Abandonar sin asignar los datos"));
        b.SetModalResult(mrCancel);
        b.SetCancel(true);
    });
    P1 = Add<TPanel>(this, QStringLiteral("P1"), TAlign::alClient,
                     [](TPanel &p) { p.SetBevelOuter(TBevelCut::bvNone); });
    PanelTotales = Add<TPanel>(P1, QStringLiteral("PanelTotales"), TAlign::alBottom, [](TPanel &p) {
        p.SetHeight(21);
        p.SetBevelOuter(TBevelCut::bvNone);
        QFont f(QStringLiteral("Arial"));
        f.setItalic(true);
        p.setFont(f);
        QPalette paleta = p.palette();
        paleta.setColor(QPalette::WindowText, QColor(0, 0, 128));
        p.setPalette(paleta);
    });
    LBTotales = Add<TLabel>(PanelTotales, QStringLiteral("LBTotales"), TAlign::alRight, [](TLabel &l) {
        l.SetWidth(111);
        l.SetAlignment(Qt::AlignRight | Qt::AlignTop);
    });
    LBTextoTotales = Add<TLabel>(PanelTotales, QStringLiteral("LBTextoTotales"), TAlign::alClient, [](TLabel &l) {
        l.SetAlignment(Qt::AlignRight | Qt::AlignTop);
        l.SetWordWrap(true);
    });
    DataSource1 = Add<TQVNDataSource>(QStringLiteral("DataSource1"));
    Temporal = Add<TQVNTable>(QStringLiteral("Temporal"));
    DataSource1->SetDataSet(Temporal);
    DBGrid1 = Add<TQVNDBGrid>(P1, QStringLiteral("DBGrid1"), TAlign::alClient, [](TQVNDBGrid &g) {
        g.SetOptions(dgEditing | dgTitles | dgIndicator | dgColumnResize | dgColLines | dgRowLines | dgTabs |
                     dgCancelOnExit);
    });
    DBGrid1->SetDataSource(DataSource1);
    // A row that fails its checks keeps the user in its cell, and in the grid.
    DBGrid1->SetOnColExit([this](TComponent *) {
        if (!DBGrid1ColExit())
            Abort();
    });
    DBGrid1->SetOnExit([this](TComponent *) {
        if (!DBGrid1Exit())
            DBGrid1->SetFocus();
    });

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
    FiltrarDesdeHasta1 = item(QStringLiteral("FiltrarRegistrosporValoresDesdeHasta1"),
                              QStringLiteral("&Filtrar Registros por Valores Desde-Hasta..."));
    FiltrarDesdeHasta1->SetOnClick([this](TComponent *Sender) { FiltrarDesdeHastaClick(Sender); });
    CancelarFiltros1 = item(QStringLiteral("CancelarFiltros1"), QStringLiteral("&Cancelar Filtros"));
    CancelarFiltros1->SetOnClick([this](TComponent *Sender) { CancelarFiltrosClick(Sender); });
    item(QStringLiteral("N1"), QStringLiteral("-"));
    VerDetalle1 = item(QStringLiteral("VerDetalle1"), QStringLiteral("&Ver Detalle"));
    VerDetalle1->SetOnClick([this](TComponent *Sender) { VerDetalleClick(Sender); });
    item(QStringLiteral("N2"), QStringLiteral("-"));
    ListadoProgramable1 = item(QStringLiteral("ListadoProgramable1"), QStringLiteral("Listado Programable..."));
    ListadoProgramable1->SetOnClick([this](TComponent *Sender) { ListadoProgramableClick(Sender); });
    DBGrid1->SetPopupMenu(PopupMenu1);

    DBGrid1->SetOnDblClick([this](TComponent *Sender) { DBGrid1DblClick(Sender); });
    DBGrid1->SetOnDrawColumnCell(
        [this](TComponent *Sender, const QRect &Rect, int DataCol, TColumn *Column, TGridDrawState State) {
            DBGrid1DrawColumnCell(Sender, Rect, DataCol, Column, State);
        });
    pbRestablecer->SetOnClick([this](TComponent *Sender) { pbRestablecerClick(Sender); });
    Temporal->SetBeforePost([this](TDataSet *DataSet) { TemporalBeforePost(DataSet); });
    Temporal->SetBeforeInsert([this](TDataSet *DataSet) { TemporalBeforeInsert(DataSet); });
    Temporal->SetOnNewRecord([this](TDataSet *DataSet) { TemporalNewRecord(DataSet); });
    Temporal->SetAfterDelete([this](TDataSet *DataSet) { TemporalAfterDelete(DataSet); });
    SetOnCreate([this](TComponent *Sender) { FormCreate(Sender); });
    SetOnShow([this](TComponent *Sender) { FormShow(Sender); });
    SetOnResize([this](TComponent *Sender) { FormResize(Sender); });
    SetOnKeyDown([this](TComponent *, Word &Key, TShiftState Shift) {
        ServiciosFormularios().FormKeyDownStandard(*this, Key, Shift);
    });
    SetOnKeyPress([this](TComponent *, QChar &Key) { ServiciosFormularios().FormKeyPressStandard(*this, Key); });
}

void TfGENEMLIS::FormCreate(TComponent *)
{
    ColocarDialogo(*this, GeometriaLista);
    InsercionPermitida = true;
    ServiciosFormularios().ConfigurarForm(*this, {});
}

void TfGENEMLIS::FormShow(TComponent *)
{
    if (EsDesdeHasta()) {
        PanelTotales->SetVisible(false);
        DBGrid1->SetPopupMenu(nullptr);
    } else {
        PanelTotales->SetVisible(!CamposATotalizar.isEmpty());
    }
    // The row style is never a column of its own.
    DBGrid1->Columns().SetFieldHidden(QStringLiteral("EstiloLinea"), true);
    // Formats first: a field's new format rebuilds the grid's columns, which
    // would drop the widths; the sizing then sees the abbreviated titles.
    for (int i = 0; i < DBGrid1->Columns().Count(); ++i)
        if (TField *campo = DBGrid1->Columns().Items(i)->Field(); campo && EsCampoFlotante(campo))
            campo->SetDisplayFormat(ReasignaPlantilla(campo->FieldName()));
    for (int i = 0; i < DBGrid1->Columns().Count(); ++i) {
        TColumn *columna = DBGrid1->Columns().Items(i);
        const QString titulo = columna->Title().Caption().isEmpty() ? columna->FieldName() : columna->Title().Caption();
        columna->Title().SetCaption(AbreviarTexto(titulo, 1));
    }
    if (SinRedimensionarRejilla) {
        const QFontMetrics medidas(DBGrid1->font());
        for (int i = 0; i < DBGrid1->Columns().Count(); ++i) {
            TColumn *columna = DBGrid1->Columns().Items(i);
            if (columna->Visible() && columna->Field())
                columna->SetWidth(medidas.horizontalAdvance(QString(AnchoCampo(columna->Field()), QLatin1Char('Z'))));
        }
    } else {
        RedimensionarDBGrid(DBGrid1);
    }
    LineasIniciales.clear();
    if (Temporal->Active()) {
        Temporal->DisableControls();
        Temporal->First();
        while (!Temporal->Eof()) {
            LineasIniciales.append(LineaDeFila(*Temporal, 0, Temporal->FieldCount() - 1, true));
            Temporal->Next();
        }
        Temporal->First();
        Temporal->EnableControls();
    }
    IServiciosFormularios &servicios = ServiciosFormularios();
    servicios.ConfigurarAspecto(*this);
    pbAceptar->SetFocus();
    CalcularTotalesLista();
    servicios.SetInternacionalizacion(*this);
}

void TfGENEMLIS::FormResize(TComponent *)
{
    std::vector<TButton *> botones;
    for (TButton *b : {pbAceptar, pbRestablecer, pbCancelar})
        if (b->isVisibleTo(this))
            botones.push_back(b);
    int total = -2;
    for (TButton *b : botones)
        total += b->width() + 2;
    int izquierda = (PanelControl->width() - total) / 2;
    for (TButton *b : botones) {
        b->move(izquierda, b->y());
        izquierda += b->width() + 2;
    }
    if (!SinRedimensionarRejilla && Temporal->Active())
        RedimensionarDBGrid(DBGrid1);
}

bool TfGENEMLIS::AplicarReglas(TField *Campo)
{
    for (const QString &entrada : ReglasDeCalculo) {
        const qsizetype dosPuntos = entrada.indexOf(QLatin1Char(':'));
        if (dosPuntos <= 0 || entrada.left(dosPuntos).compare(Campo->FieldName(), Qt::CaseInsensitive) != 0)
            continue;
        QString regla = entrada.mid(dosPuntos + 1);
        regla.replace(QStringLiteral("->"), QStringLiteral(">"));
        const qsizetype mayor = regla.indexOf(QLatin1Char('>'));
        if (mayor <= 0)
            continue;
        TField *destino = Temporal->FindField(regla.left(mayor).trimmed());
        const QString formula = regla.mid(mayor + 1).trimmed();
        if (!destino)
            continue;
        if (formula.compare(QLatin1String("Copiar"), Qt::CaseInsensitive) == 0) {
            destino->SetAsString(Campo->AsString());
            continue;
        }
        // Every operand that is not a number is a field of the row: its value
        // goes in for it as a whole operand (0 for a field the row lacks).
        QString operandos = formula;
        operandos.remove(QLatin1Char('(')).remove(QLatin1Char(')'));
        QStringList valores;
        for (const QString &parte :
             operandos.split(QRegularExpression(QStringLiteral("[-+*/#]")), Qt::SkipEmptyParts)) {
            const QString operando = parte.trimmed();
            bool esNumero = false;
            QString(operando).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&esNumero);
            if (!operando.isEmpty() && !esNumero)
                valores.append(operando + QLatin1Char('=') + TextoNumero(NumeroDeCampo(Temporal->FindField(operando))));
        }
        bool valida = false;
        const double resultado = EvaluarFormula(formula, valores, &valida);
        if (valida)
            destino->SetAsFloat(resultado);
    }
    return true;
}

bool TfGENEMLIS::ComprobarDesdeHasta(TField *Campo)
{
    TField *desde = Temporal->FindField(QStringLiteral("ValorDesde"));
    TField *hasta = Temporal->FindField(QStringLiteral("ValorHasta"));
    if (!desde || !hasta)
        return true;
    if (Campo == desde)
        hasta->SetAsString(desde->AsString());
    if (Campo != desde && Campo != hasta)
        return true;
    const int fila = Temporal->FieldByName(QStringLiteral("GENEMLISLinea"))->AsString().toInt();
    const QString definicion = DefinicionesDeCampos.value(fila - 1);
    const QString criterio = ObtenerToken(0, definicion, QStringLiteral(","));
    const QString tipo = ObtenerToken(1, definicion, QStringLiteral(","));
    if (tipo == u"ftString")
        return true;
    const QString valor = Campo->AsString();
    const QString titulo = AbreviarTexto(Campo->FieldName(), 1) + QLatin1Char(' ') + criterio;
    const bool entero = tipo.compare(QLatin1String("ftInteger"), Qt::CaseInsensitive) == 0 ||
                        tipo.compare(QLatin1String("ftSmallInt"), Qt::CaseInsensitive) == 0;
    const bool fecha = tipo == u"ftDateTime";
    const bool numero = tipo == u"ftFloat" || tipo == u"ftBCD";
    if (!entero && !fecha && !numero)
        return true;
    if (valor.trimmed().isEmpty()) {
        desde->SetAsString({});
        hasta->SetAsString({});
        return true;
    }
    if (entero)
        return EsEnteroValido(valor, titulo);
    if (numero)
        return EsNumeroValido(valor, titulo);
    if (criterio.contains(QLatin1String("Hora"), Qt::CaseInsensitive))
        return EsHoraValida(valor, titulo);
    if (!EsFechaValida(valor, titulo))
        return false;
    Campo->SetAsString(DateToStr(StrToDate(valor)));
    return true;
}

bool TfGENEMLIS::ValidarFilaLista()
{
    if (!Temporal->Active() || !EnEdicion(*Temporal))
        return true;
    TField *campo = DBGrid1->SelectedField();
    if (!campo)
        return true;
    AplicarReglas(campo);
    const QString texto = campo->AsString();
    for (const QString &entrada : TablasDeConexion) {
        const QString tabla = ObtenerToken(0, entrada, QStringLiteral(">"));
        const QString nombre = ObtenerToken(1, entrada, QStringLiteral(">"));
        if (nombre.compare(campo->FieldName(), Qt::CaseInsensitive) != 0 || texto.isEmpty())
            continue;
        if (ModuloDatos && !ModuloDatos->ExisteRegistroSinTabla(tabla, texto, QStringLiteral("ClaveParcial"))) {
            MensajeAviso(QStringLiteral("¡No existe el registro!"));
            return false;
        }
    }
    if (EsDesdeHasta())
        return ComprobarDesdeHasta(campo);
    return true;
}

bool TfGENEMLIS::DBGrid1ColExit()
{
    return ValidarFilaLista();
}

bool TfGENEMLIS::DBGrid1Exit()
{
    if (!Temporal->Active() || !EnEdicion(*Temporal))
        return true;
    if (!ValidarFilaLista())
        return false;
    Temporal->Post();
    return true;
}

void TfGENEMLIS::TemporalBeforePost(TDataSet *)
{
    if (!ValidarFilaLista())
        Abort();
}

void TfGENEMLIS::TemporalBeforeInsert(TDataSet *)
{
    if (!InsercionPermitida)
        Abort();
}

void TfGENEMLIS::TemporalNewRecord(TDataSet *)
{
    if (!InsercionPermitida)
        Abort();
    if (ModuloDatos)
        Temporal->FieldByName(QStringLiteral("GENEMLISLinea"))
            ->SetAsString(QString::number(ModuloDatos->ContadorLinea(Temporal, 1)));
}

void TfGENEMLIS::TemporalAfterDelete(TDataSet *)
{
    CalcularTotalesLista();
}

void TfGENEMLIS::CalcularTotalesLista()
{
    if (!PanelTotales->isVisibleTo(this) || CamposATotalizar.isEmpty() || !Temporal->Active())
        return;
    PanelTotales->SetHeight(15 * int(CamposATotalizar.count(QLatin1Char(';'))) + 15);
    QString nombres;
    QString totales;
    Temporal->DisableControls();
    for (const QString &nombre : CamposATotalizar.split(QLatin1Char(';'))) {
        if (nombre.isEmpty())
            break;
        nombres += QStringLiteral("Total ") + SepararPalabras(nombre) + QStringLiteral(": \n");
        totales +=
            FormatFloat(QStringLiteral("#,##0.00"), TotalColumna(*Temporal, nombre)) + QStringLiteral("       \n");
    }
    LBTextoTotales->SetCaption(nombres);
    LBTotales->SetCaption(totales);
    Temporal->EnableControls();
    Temporal->First();
}

void TfGENEMLIS::CargarLineas(const QStringList &Lineas)
{
    TCursorGuard reloj;
    const bool insercion = InsercionPermitida;
    InsercionPermitida = true;
    Temporal->DisableControls();
    Temporal->First();
    while (!Temporal->IsEmpty())
        Temporal->Delete();
    for (const QString &linea : Lineas) {
        const QStringList valores = linea.split(QLatin1Char('|'));
        try {
            Temporal->Append();
            for (int i = 0; i < Temporal->FieldCount(); ++i) {
                TField *campo = Temporal->Fields(i);
                const bool soloLectura = campo->ReadOnly();
                campo->SetReadOnly(false);
                try {
                    campo->SetAsString(ValorDeLinea(valores.value(i)));
                } catch (const std::exception &) {
                }
                campo->SetReadOnly(soloLectura);
            }
            Temporal->Post();
        } catch (const std::exception &) {
            if (EnEdicion(*Temporal))
                Temporal->Cancel();
        }
    }
    Temporal->EnableControls();
    InsercionPermitida = insercion;
}

void TfGENEMLIS::pbRestablecerClick(TComponent *)
{
    QStringList lineas = LineasIniciales;
    if (EsDesdeHasta()) {
        QString respuesta;
        MensajeConfirmacion(QStringLiteral("¿Desea restablecer los datos a sus valores límite?"), QStringLiteral("NO"),
                            respuesta);
        if (respuesta == u"SI") {
            lineas.clear();
            Temporal->DisableControls();
            Temporal->First();
            while (!Temporal->Eof()) {
                const int fila = Temporal->FieldByName(QStringLiteral("GENEMLISLinea"))->AsString().toInt();
                const QString limites = ValoresDeLimite.value(fila - 1);
                lineas.append(QString::number(fila) + QLatin1Char('|') +
                              LineaDeValor(Temporal->FieldByName(QStringLiteral("Campo"))->AsString()) +
                              QLatin1Char('|') + ObtenerToken(0, limites, QStringLiteral("|")) + QLatin1Char('|') +
                              ObtenerToken(1, limites, QStringLiteral("|")) + QLatin1Char('|'));
                Temporal->Next();
            }
            Temporal->EnableControls();
        }
    }
    InsercionPermitida = true;
    CargarLineas(lineas);
    InsercionPermitida = false;
    Temporal->First();
    CalcularTotalesLista();
}

void TfGENEMLIS::DBGrid1DblClick(TComponent *)
{
    if (DBGrid1->ReadOnly()) {
        SetModalResult(mrOk);
        return;
    }
    TField *campo = DBGrid1->SelectedField();
    if (!campo || !Temporal->Active())
        return;
    QString nombre = campo->FieldName();
    if (EsDesdeHasta()) {
        const int fila = Temporal->FieldByName(QStringLiteral("GENEMLISLinea"))->AsString().toInt();
        nombre = ObtenerToken(0, DefinicionesDeCampos.value(fila - 1), QStringLiteral(","));
    }
    for (const QString &entrada : TablasDeConexion) {
        const QString tabla = ObtenerToken(0, entrada, QStringLiteral(">"));
        if (ObtenerToken(1, entrada, QStringLiteral(">")).compare(nombre, Qt::CaseInsensitive) != 0)
            continue;
        try {
            if (!EnEdicion(*Temporal))
                Temporal->Edit();
            if (entrada.endsWith(QLatin1String(">?"))) {
                QVariantList valores;
                if (BuscarDatoFiltrado(tabla, 0, QString(), valores) && !valores.isEmpty())
                    campo->SetAsString(valores.first().toString());
            } else if (ModuloDatos) {
                const QString lista = ModuloDatos->ListaParaComboBox(tabla, nombre, {}, {}, {});
                campo->SetAsString(SeleccionOpciones(QStringLiteral("Titulo=Selección de ") + SepararPalabras(nombre) +
                                                         QStringLiteral("\r\nModo=Normal"),
                                                     lista.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)));
            }
        } catch (const std::exception &) {
        }
    }
}

void TfGENEMLIS::FiltrarRegistrosporValorClick(TComponent *Sender)
{
    if (qvn::FiltrarRegistrosporValorClick(Sender, DBGrid1))
        CalcularTotalesLista();
}

void TfGENEMLIS::FiltrarDesdeHastaClick(TComponent *)
{
    QString opciones;
    if (DBGrid1->Options() & dgRowSelect) {
        QStringList campos;
        for (int i = 0; i < DBGrid1->Columns().Count(); ++i)
            if (const QString n = DBGrid1->Columns().Items(i)->FieldName(); n != u"GENEMLISLinea")
                campos.append(n);
        const QString campo =
            SeleccionOpciones(QStringLiteral("Titulo=Seleccione el campo\r\nFormato=0,0,400,0"), campos);
        if (campo.isEmpty())
            return;
        opciones = QStringLiteral("Campo=") + campo;
    }
    const bool desde = qvn::FiltrarRegistrosporValorClick(FiltrarDesde1, DBGrid1, opciones);
    const bool hasta = qvn::FiltrarRegistrosporValorClick(FiltrarHasta1, DBGrid1, opciones);
    if (desde || hasta)
        CalcularTotalesLista();
}

void TfGENEMLIS::CancelarFiltrosClick(TComponent *)
{
    Temporal->SetFilter({});
    Temporal->SetFiltered(false);
    CalcularTotalesLista();
}

void TfGENEMLIS::VerDetalleClick(TComponent *)
{
    TField *campo = DBGrid1->SelectedField();
    if (campo && campo->DataType() == TFieldType::ftMemo)
        VisualizarDetalle(campo->AsString(), QStringLiteral("Detalle del campo ") + SepararPalabras(campo->FieldName()),
                          {});
}

void TfGENEMLIS::ListadoProgramableClick(TComponent *)
{
    if (const auto &listado = GanchosListas().ListadoProgramableDataSet)
        listado(Temporal, Name(), Caption());
}

void TfGENEMLIS::DBGrid1DrawColumnCell(TComponent *, const QRect &Rect, int DataCol, TColumn *Column,
                                       TGridDrawState State)
{
    const TField *campo = Temporal->FindField(QStringLiteral("EstiloLinea"));
    if (!campo || campo->AsString().isEmpty())
        return;
    const TEstiloFila estilo = EstiloDeLinea(campo->AsString());
    TCanvas &canvas = DBGrid1->Canvas();
    if (estilo.ColorFuente.isValid())
        canvas.Font().SetColor(ColorMejorado(estilo.ColorFuente));
    const TFontStyles forma = (estilo.Negrita ? fsBold : 0) | (estilo.Cursiva ? fsItalic : 0) |
                              (estilo.Subrayado ? fsUnderline : 0) | (estilo.Tachado ? fsStrikeOut : 0);
    if (forma)
        canvas.Font().SetStyle(forma);
    // The current cell keeps the selection's background so that the user still sees where he is.
    if (estilo.ColorFondo.isValid() && !(State & gdSelected))
        canvas.Brush().SetColor(ColorMejorado(estilo.ColorFondo));
    DBGrid1->DefaultDrawColumnCell(Rect, DataCol, Column, State);
}

TfGENEMLIS::TEstiloFila TfGENEMLIS::EstiloDeLinea(const QString &EstiloLinea)
{
    TEstiloFila estilo;
    const QString fuente = ObtenerToken(0, EstiloLinea, QStringLiteral(",")).trimmed();
    const QString forma = ObtenerToken(1, EstiloLinea, QStringLiteral(",")).trimmed();
    const QString fondo = ObtenerToken(2, EstiloLinea, QStringLiteral(",")).trimmed();
    auto color = [](const QString &texto) {
        const TColor c = ColorDeTexto(texto);
        return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
    };
    if (!fuente.isEmpty())
        estilo.ColorFuente = color(fuente);
    if (!fondo.isEmpty())
        estilo.ColorFondo = color(fondo);
    if (!forma.isEmpty()) {
        const TFontStyles f = EstiloFuenteDeNombre(forma);
        estilo.Negrita = f & fsBold;
        estilo.Cursiva = f & fsItalic;
        estilo.Subrayado = f & fsUnderline;
        estilo.Tachado = f & fsStrikeOut;
    }
    return estilo;
}

} // namespace qvn
