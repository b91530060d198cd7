#include "QVNExportacion.h"

#include "QVNTable.h"
#include "SuiteCOM.h"

#include <platform/rtl/ScopeGuard.h>

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <optional>

namespace qvn {

namespace {

enum class TipoCelda
{
    Texto,
    Entero,
    Decimal,
    Fecha,
    Hora
};

bool EsHoraEnFecha(const TField *campo)
{
    return campo->DataType() == TFieldType::ftDateTime && campo->FieldName().contains(QLatin1String("Hora"));
}

TipoCelda TipoDeCelda(const TField *campo)
{
    switch (campo->DataType()) {
    case TFieldType::ftDateTime:
        return EsHoraEnFecha(campo) ? TipoCelda::Hora : TipoCelda::Fecha;
    case TFieldType::ftDate:
        return TipoCelda::Fecha;
    case TFieldType::ftTime:
        return TipoCelda::Hora;
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
    case TFieldType::ftBCD:
    case TFieldType::ftFMTBcd:
        return TipoCelda::Decimal;
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftWord:
    case TFieldType::ftAutoInc:
    case TFieldType::ftLargeint:
        return TipoCelda::Entero;
    default:
        return TipoCelda::Texto;
    }
}

// The field's date; none for a null or the zero date.
std::optional<QDate> FechaDe(const TField *campo)
{
    if (campo->IsNull())
        return std::nullopt;
    const QDateTime momento = campo->AsDateTime();
    if (momento == TField::EmptyDate())
        return std::nullopt;
    return momento.date();
}

// The number of a decimal cell. The field's text has 15 significant digits
// and the cell reads it back; when the shortest text that reads back as the
// value has no more digits, that is the value itself, found without the much
// slower rounding to text. Other values, nulls and infinities take the text.
std::optional<double> NumeroCelda(const TField *campo)
{
    const QVariant valor = campo->Value();
    if (!valor.isValid() || valor.isNull())
        return std::nullopt;
    const double numero = valor.toDouble();
    if (numero == 0)
        return 0.0;
    if (!std::isfinite(numero))
        return std::nullopt;
    std::array<char, 32> texto;
    const char *fin = std::to_chars(texto.begin(), texto.end(), numero, std::chars_format::scientific).ptr;
    const auto digitos =
        std::count_if(texto.cbegin(), std::find(texto.cbegin(), fin, 'e'), [](char c) { return c >= '0' && c <= '9'; });
    return digitos <= 15 ? std::optional<double>(numero) : std::nullopt;
}

QString TextoFecha(std::optional<QDate> fecha)
{
    return fecha ? fecha->toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

QString TextoHora(const TField *campo)
{
    return campo->IsNull() ? QString() : campo->AsDateTime().time().toString(QStringLiteral("HH:mm:ss"));
}

struct Exportada
{
    TField *campo;
    QString titulo;
    int ancho;
};

} // namespace

bool CampoExportableExcel(const TField *campo)
{
    return campo && campo->DataType() != TFieldType::ftBlob && campo->DataType() != TFieldType::ftGraphic;
}

void PrimerRegistro(TDataSet *DataSet)
{
    if (auto *t = dynamic_cast<TQVNTable *>(DataSet))
        t->First();
    else
        DataSet->First();
}

void SiguienteRegistro(TDataSet *DataSet)
{
    if (auto *t = dynamic_cast<TQVNTable *>(DataSet))
        t->Next();
    else
        DataSet->Next();
}

bool FinRegistros(TDataSet *DataSet)
{
    if (auto *t = dynamic_cast<TQVNTable *>(DataSet))
        return t->Eof();
    return DataSet->Eof();
}

void AsignarCeldaExcel(bcExcel &Excel, int Fila, int Columna, const TField *Campo)
{
    switch (TipoDeCelda(Campo)) {
    case TipoCelda::Hora:
        Excel.AsignarValorCeldaHoraMasivo(Fila, Columna, TextoHora(Campo));
        break;
    case TipoCelda::Fecha:
        // Years the text form cannot carry stay text cells.
        if (const std::optional<QDate> fecha = FechaDe(Campo); fecha && fecha->year() >= 1 && fecha->year() <= 9999)
            Excel.AsignarValorCeldaFechaMasivo(Fila, Columna, *fecha);
        else if (fecha)
            Excel.AsignarValorCeldaFechaMasivo(Fila, Columna, TextoFecha(fecha));
        break;
    case TipoCelda::Decimal:
        if (const std::optional<double> numero = NumeroCelda(Campo))
            Excel.AsignarValorCeldaNumeroMasivo(Fila, Columna, *numero);
        else
            Excel.AsignarValorCeldaDecimalMasivo(Fila, Columna, Campo->AsString().replace(u',', u'.'));
        break;
    case TipoCelda::Entero:
        Excel.AsignarValorCeldaIntegerMasivo(Fila, Columna, Campo->AsString());
        break;
    case TipoCelda::Texto:
        Excel.AsignarValorCeldaStringMasivo(Fila, Columna, TextoExportacion(Campo));
        break;
    }
}

int AnchoColumnaExcel(int pixeles)
{
    return std::clamp(pixeles / 7, 8, 255);
}

QString TextoExportacion(const TField *campo)
{
    const TFieldType tipo = campo->DataType();
    if (EsHoraEnFecha(campo) || tipo == TFieldType::ftTime)
        return TextoHora(campo);
    if (tipo == TFieldType::ftDate || tipo == TFieldType::ftDateTime)
        return TextoFecha(FechaDe(campo));
    if (tipo == TFieldType::ftMemo || tipo == TFieldType::ftWideMemo)
        return campo->AsString()
            .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
            .remove(QStringLiteral("<ULTIMALINEA>"));
    return campo->DisplayText();
}

QString ValorCSV(const QString &valor)
{
    if (!valor.contains(u'"') && !valor.contains(u';') && !valor.contains(u'\n') && !valor.contains(u'\r'))
        return valor;
    return u'"' + QString(valor).replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
}

bool ExportarAExcel(TDataSet *DataSet, const std::vector<TColumnaExportacion> &Columnas, const QString &NombreGrid,
                    const QString &NombreFichero, const QString &Opciones, const TDialogosExportacion &Dialogos)
{
    const QString opciones = Opciones.toUpper();
    const bool sinDialogo = opciones.contains(QLatin1String("SINDIALOGO"));
    bool formatoCSV = opciones.contains(QLatin1String("FORMATOCSV"));
    auto avisar = [&](const QString &texto) {
        if (!sinDialogo && Dialogos.Avisar)
            Dialogos.Avisar(texto);
    };
    if (!DataSet)
        return false;
    if (!DataSet->Active()) {
        avisar(QStringLiteral("La tabla o consulta debe estar activada previamente."));
        return false;
    }
    // The fields are looked up again after the table is re-read: its own fields may be new ones.
    auto exportables = [&] {
        std::vector<Exportada> columnas;
        for (const TColumnaExportacion &c : Columnas) {
            TField *campo = c.FieldName.isEmpty() ? nullptr : DataSet->FindField(c.FieldName);
            if (c.Visible && CampoExportableExcel(campo))
                columnas.push_back({campo, c.Titulo.isEmpty() ? campo->DisplayLabel() : c.Titulo, c.AnchoPixeles});
        }
        return columnas;
    };
    if (exportables().empty()) {
        avisar(QStringLiteral("No hay columnas visibles para exportar."));
        return false;
    }

    QString nombre = NombreFichero;
    if (!sinDialogo) {
        if (!Dialogos.GuardarComo)
            return false;
        QString propuesto = nombre.isEmpty() ? NombreGrid : nombre;
        const QString sufijo = QFileInfo(propuesto).suffix();
        if (!sufijo.isEmpty())
            propuesto.chop(sufijo.size() + 1);
        propuesto += formatoCSV ? QStringLiteral(".csv") : QStringLiteral(".xlsx");
        int filtro = formatoCSV ? 2 : 1;
        if (!Dialogos.GuardarComo(QStringLiteral("Introducir el Nombre del Fichero de exportación"),
                                  QStringLiteral("Archivos Excel (*.xlsx)|*.XLSX|Archivos CSV (*.csv)|*.CSV|Todos los "
                                                 "Archivos (*.*)|(*.*)"),
                                  propuesto, filtro))
            return false;
        nombre = propuesto;
        formatoCSV = filtro == 2;
    }
    if (QFileInfo(nombre).fileName().isEmpty())
        return false;
    const QString extension = QFileInfo(nombre).suffix().toLower();
    if (extension == QLatin1String("csv"))
        formatoCSV = true;
    else if (extension == QLatin1String("xlsx"))
        formatoCSV = false;
    else if (extension.isEmpty())
        nombre += formatoCSV ? QStringLiteral(".csv") : QStringLiteral(".xlsx");
    if (QFile::exists(nombre) && !sinDialogo &&
        !(Dialogos.Preguntar && Dialogos.Preguntar(QStringLiteral("El archivo ya existe. Desea reemplazarlo?"))))
        return false;

    auto *tabla = dynamic_cast<TQVNTable *>(DataSet);
    const bool leerEntera = tabla && !tabla->Mostrar100Percent;
    QString marcaTabla;
    if (leerEntera) {
        marcaTabla = tabla->BookMark();
        tabla->Mostrar100Percent = true;
        tabla->Close();
        tabla->Open();
    }
    const std::vector<Exportada> columnas = exportables();
    DataSet->DisableControls();
    const TBookmark marca = DataSet->GetBookmark();
    bool resultado = false;
    {
        auto restaurar = OnScopeExit([&] {
            if (DataSet->BookmarkValid(marca))
                DataSet->GotoBookmark(marca);
            if (leerEntera) {
                tabla->Mostrar100Percent = false;
                tabla->Close();
                tabla->Open();
                tabla->SetBookMark(marcaTabla);
            }
            DataSet->EnableControls();
        });
        if (formatoCSV) {
            QStringList lineas;
            QStringList titulos;
            for (const Exportada &c : columnas)
                titulos.append(ValorCSV(c.titulo));
            lineas.append(titulos.join(u';'));
            for (PrimerRegistro(DataSet); !FinRegistros(DataSet); SiguienteRegistro(DataSet)) {
                QStringList valores;
                for (const Exportada &c : columnas)
                    valores.append(ValorCSV(TextoExportacion(c.campo)));
                lineas.append(valores.join(u';'));
            }
            QFile fichero(nombre);
            if (fichero.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                fichero.write("\xEF\xBB\xBF");
                for (const QString &linea : lineas)
                    fichero.write(linea.toUtf8() + "\r\n");
                resultado = fichero.error() == QFileDevice::NoError;
            } else {
                avisar(QStringLiteral("No ha sido posible crear el archivo. ") + fichero.errorString());
            }
        } else {
            bcExcel excel;
            QString error;
            if (!excel.CrearDocumentoMasivo(nombre, error)) {
                avisar(QStringLiteral("No ha sido posible crear el archivo. ") + error);
            } else {
                excel.IniciarDatosColumnas();
                for (size_t i = 0; i < columnas.size(); ++i)
                    excel.AsignarAnchoColumnaMasivo(int(i) + 1, AnchoColumnaExcel(columnas[i].ancho));
                excel.CerrarDatosColumnas();
                excel.IniciarDatosHoja();
                excel.IniciarFilaMasivo(1);
                for (size_t i = 0; i < columnas.size(); ++i)
                    excel.AsignarValorCeldaStringMasivo(1, int(i) + 1, columnas[i].titulo);
                excel.CerrarFilaMasivo();
                int fila = 2;
                for (PrimerRegistro(DataSet); !FinRegistros(DataSet); SiguienteRegistro(DataSet), ++fila) {
                    excel.IniciarFilaMasivo(fila);
                    for (size_t i = 0; i < columnas.size(); ++i)
                        AsignarCeldaExcel(excel, fila, int(i) + 1, columnas[i].campo);
                    excel.CerrarFilaMasivo();
                }
                excel.CerrarDatosHoja();
                resultado = excel.CerrarDocumentoMasivo(error);
                if (!resultado)
                    avisar(QStringLiteral("No ha sido posible grabar el archivo. ") + error);
                else if (excel.TextosRecortados() > 0)
                    avisar(bcExcel::AvisoTextosRecortados);
            }
        }
    }
    if (resultado && !sinDialogo && Dialogos.Preguntar &&
        Dialogos.Preguntar(QStringLiteral("El resultado ha sido guardado en ") + nombre +
                           QStringLiteral(". Desea abrir el archivo y visualizar su contenido?")) &&
        Dialogos.Abrir)
        Dialogos.Abrir(nombre);
    return resultado;
}

} // namespace qvn
