#include "SuiteCOM.h"

#include <platform/os/Clock.h>
#include <platform/suite/FirmaPDF.h>

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTime>
#include <cstdio>
#include <memory>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <xlsxwriter.h>

namespace qvn {

struct bcExcel::Libro
{
    lxw_workbook *workbook = nullptr;
    lxw_worksheet *worksheet = nullptr;
    lxw_format *fecha = nullptr;
    lxw_format *hora = nullptr;
    QString destino;
    QByteArray nombre; // the file beside destino the workbook is written in
};

namespace {

// The longest start of the text whose stored form fits a cell, never splitting a surrogate pair.
QString RecortadoParaCelda(const QString &texto, bool &recortado)
{
    recortado = texto.size() > bcExcel::MaxCaracteresCelda;
    qsizetype longitud = std::min<qsizetype>(texto.size(), bcExcel::MaxCaracteresCelda);
    if (recortado && texto[longitud - 1].isHighSurrogate())
        --longitud;
    QString escapado = EscaparTextoCeldaExcel(texto.left(longitud));
    while (escapado.size() > bcExcel::MaxCaracteresCelda) {
        recortado = true;
        longitud -= escapado.size() - bcExcel::MaxCaracteresCelda;
        if (longitud > 0 && texto[longitud - 1].isHighSurrogate())
            --longitud;
        escapado = EscaparTextoCeldaExcel(texto.left(longitud));
    }
    return escapado;
}

bool Celda(lxw_worksheet *hoja, int fila, int columna)
{
    return hoja && fila >= 1 && columna >= 1;
}

lxw_datetime FechaHora(const QDate &fecha, const QTime &hora)
{
    lxw_datetime valor{};
    if (fecha.isValid()) {
        valor.year = fecha.year();
        valor.month = fecha.month();
        valor.day = fecha.day();
    }
    valor.hour = hora.hour();
    valor.min = hora.minute();
    valor.sec = hora.second();
    return valor;
}

} // namespace

QString EscaparTextoCeldaExcel(const QString &Texto)
{
    // Every "_" that starts such a sequence, also one that ends the previous sequence.
    static const QRegularExpression escape(QStringLiteral("_(?=x[0-9A-Fa-f]{4}_)"));
    return QString(Texto).replace(escape, QStringLiteral("_x005F_"));
}

bcExcel::bcExcel() = default;

namespace {

// An empty file of its own beside Destino, made with the usual mode of new
// files (Destino's own when it is there): the workbook is written in it and
// takes Destino's name only when whole, so a stopped export leaves the
// previous file as it was.
QString ArchivoJunto(const QString &Destino, QString &msgError)
{
    const QFileInfo destino(Destino);
    if (destino.exists() && !destino.isWritable()) {
        msgError = QStringLiteral("No se puede escribir en el archivo ") + Destino;
        return {};
    }
    for (int intento = 0; intento < 16; ++intento) {
        QFile archivo(Destino +
                      QStringLiteral(".%1.tmp").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
        if (archivo.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (destino.exists())
                archivo.setPermissions(destino.permissions());
            return archivo.fileName();
        }
        if (QFileInfo::exists(archivo.fileName()))
            continue;
        msgError =
            QStringLiteral("No se puede crear el archivo ") + Destino + QStringLiteral(": ") + archivo.errorString();
        return {};
    }
    msgError = QStringLiteral("No se puede crear el archivo ") + Destino;
    return {};
}

} // namespace

bcExcel::~bcExcel()
{
    // A workbook never closed is an export that stopped: its file goes.
    if (libro_ && libro_->workbook) {
        workbook_close(libro_->workbook);
        QFile::remove(QFile::decodeName(libro_->nombre));
    }
}

bool bcExcel::CrearDocumentoMasivo(const QString &NombreArchivo, QString &msgError)
{
    msgError.clear();
    const QString junto = ArchivoJunto(NombreArchivo, msgError);
    if (junto.isEmpty())
        return false;
    libro_ = std::make_unique<Libro>();
    libro_->destino = NombreArchivo;
    libro_->nombre = QFile::encodeName(junto);
    lxw_workbook_options opciones{};
    opciones.constant_memory = LXW_TRUE;
    libro_->workbook = workbook_new_opt(libro_->nombre.constData(), &opciones);
    if (!libro_->workbook) {
        msgError = QStringLiteral("No se pudo crear el libro");
        QFile::remove(junto);
        libro_.reset();
        return false;
    }
    libro_->worksheet = workbook_add_worksheet(libro_->workbook, nullptr);
    libro_->fecha = workbook_add_format(libro_->workbook);
    format_set_num_format(libro_->fecha, "dd/mm/yyyy");
    libro_->hora = workbook_add_format(libro_->workbook);
    format_set_num_format(libro_->hora, "hh:mm:ss");
    return true;
}

bool bcExcel::IniciarDatosColumnas()
{
    return libro_ != nullptr;
}

bool bcExcel::AsignarAnchoColumnaMasivo(int IndiceColumna, int Ancho)
{
    if (!libro_ || IndiceColumna < 1)
        return false;
    const auto columna = lxw_col_t(IndiceColumna - 1);
    return worksheet_set_column(libro_->worksheet, columna, columna, Ancho, nullptr) == LXW_NO_ERROR;
}

bool bcExcel::CerrarDatosColumnas()
{
    return libro_ != nullptr;
}

bool bcExcel::IniciarDatosHoja()
{
    return libro_ != nullptr;
}

bool bcExcel::IniciarFilaMasivo(int IndiceFila)
{
    return libro_ != nullptr && IndiceFila >= 1;
}

bool bcExcel::AsignarValorCeldaStringMasivo(int IndiceFila, int IndiceColumna, const QString &Valor)
{
    if (!libro_ || !Celda(libro_->worksheet, IndiceFila, IndiceColumna))
        return false;
    if (Valor.isEmpty())
        return true;
    bool recortado = false;
    const QString texto = RecortadoParaCelda(Valor, recortado);
    if (recortado)
        ++recortados_;
    return worksheet_write_string(libro_->worksheet, lxw_row_t(IndiceFila - 1), lxw_col_t(IndiceColumna - 1),
                                  texto.toUtf8().constData(), nullptr) == LXW_NO_ERROR;
}

bool bcExcel::AsignarValorCeldaIntegerMasivo(int IndiceFila, int IndiceColumna, const QString &Valor)
{
    bool ok = false;
    const qlonglong numero = Valor.trimmed().toLongLong(&ok);
    // A cell's number is a double: an integer past 2^53 would change its last digits, so it goes as its text.
    constexpr qlonglong MayorEnteroExacto = qlonglong(1) << 53;
    if (!ok || numero > MayorEnteroExacto || numero < -MayorEnteroExacto)
        return AsignarValorCeldaStringMasivo(IndiceFila, IndiceColumna, ok ? Valor.trimmed() : Valor);
    return AsignarValorCeldaNumeroMasivo(IndiceFila, IndiceColumna, double(numero));
}

bool bcExcel::AsignarValorCeldaDecimalMasivo(int IndiceFila, int IndiceColumna, const QString &Valor)
{
    bool ok = false;
    const double numero = Valor.trimmed().toDouble(&ok);
    if (!ok)
        return AsignarValorCeldaStringMasivo(IndiceFila, IndiceColumna, Valor);
    return AsignarValorCeldaNumeroMasivo(IndiceFila, IndiceColumna, numero);
}

bool bcExcel::AsignarValorCeldaNumeroMasivo(int IndiceFila, int IndiceColumna, double Valor)
{
    if (!libro_ || !Celda(libro_->worksheet, IndiceFila, IndiceColumna))
        return false;
    return worksheet_write_number(libro_->worksheet, lxw_row_t(IndiceFila - 1), lxw_col_t(IndiceColumna - 1), Valor,
                                  nullptr) == LXW_NO_ERROR;
}

bool bcExcel::AsignarValorCeldaFechaMasivo(int IndiceFila, int IndiceColumna, const QString &Valor)
{
    const QDate fecha = QDate::fromString(Valor.trimmed(), QStringLiteral("dd/MM/yyyy"));
    if (!fecha.isValid())
        return AsignarValorCeldaStringMasivo(IndiceFila, IndiceColumna, Valor);
    return AsignarValorCeldaFechaMasivo(IndiceFila, IndiceColumna, fecha);
}

bool bcExcel::AsignarValorCeldaFechaMasivo(int IndiceFila, int IndiceColumna, QDate Valor)
{
    if (!libro_ || !Valor.isValid() || !Celda(libro_->worksheet, IndiceFila, IndiceColumna))
        return false;
    lxw_datetime valor = FechaHora(Valor, QTime(0, 0));
    return worksheet_write_datetime(libro_->worksheet, lxw_row_t(IndiceFila - 1), lxw_col_t(IndiceColumna - 1), &valor,
                                    libro_->fecha) == LXW_NO_ERROR;
}

bool bcExcel::AsignarValorCeldaHoraMasivo(int IndiceFila, int IndiceColumna, const QString &Valor)
{
    const QTime hora = QTime::fromString(Valor.trimmed(), QStringLiteral("HH:mm:ss"));
    if (!hora.isValid())
        return AsignarValorCeldaStringMasivo(IndiceFila, IndiceColumna, Valor);
    if (!libro_ || !Celda(libro_->worksheet, IndiceFila, IndiceColumna))
        return false;
    lxw_datetime valor = FechaHora(QDate(), hora);
    return worksheet_write_datetime(libro_->worksheet, lxw_row_t(IndiceFila - 1), lxw_col_t(IndiceColumna - 1), &valor,
                                    libro_->hora) == LXW_NO_ERROR;
}

bool bcExcel::CerrarFilaMasivo()
{
    return libro_ != nullptr;
}

bool bcExcel::CerrarDatosHoja()
{
    return libro_ != nullptr;
}

bool bcExcel::CerrarDocumentoMasivo(QString &msgError)
{
    msgError.clear();
    if (!libro_ || !libro_->workbook) {
        msgError = QStringLiteral("No hay ningún documento abierto");
        return false;
    }
    const lxw_error error = workbook_close(libro_->workbook);
    libro_->workbook = nullptr;
    const std::unique_ptr<Libro> libro = std::move(libro_);
    if (error != LXW_NO_ERROR ||
        ::rename(libro->nombre.constData(), QFile::encodeName(libro->destino).constData()) != 0) {
        msgError = error != LXW_NO_ERROR ? QString::fromUtf8(lxw_strerror(error))
                                         : QStringLiteral("No se puede escribir en el archivo ") + libro->destino;
        QFile::remove(QFile::decodeName(libro->nombre));
        return false;
    }
    return true;
}

namespace {
bcQVNPDFCreator firmantePorDefecto;
bcQVNPDFCreator *firmante = &firmantePorDefecto;
} // namespace

bool bcQVNPDFCreator::FirmarPDF(const QString &PathArchivoPDFOrigen, const QString &PathArchivoPDFDestino,
                                const QString &HuellaDigitalCertificado, bool EsFirmaVisible, int X1, int Y1, int X2,
                                int Y2, QString &msgError)
{
    msgError.clear();
    try {
        const TBuscadorCertificados &buscar = BuscadorCertificados();
        const std::optional<TCertificadoDigital> certificado = buscar ? buscar(HuellaDigitalCertificado) : std::nullopt;
        if (!certificado) {
            msgError = QStringLiteral("No se encuentra el certificado con la huella digital ") +
                       HuellaDigitalCertificado + QLatin1Char('.');
            return false;
        }
        FirmarArchivoPDF(PathArchivoPDFOrigen, PathArchivoPDFDestino, *certificado,
                         TRectanguloFirma{EsFirmaVisible, X1, Y1, X2, Y2}, Clock::Now());
        return true;
    } catch (const std::exception &error) {
        msgError = QString::fromUtf8(error.what());
        return false;
    }
}

bcQVNPDFCreator::TBuscadorCertificados &bcQVNPDFCreator::BuscadorCertificados()
{
    static TBuscadorCertificados buscador;
    return buscador;
}

bcQVNPDFCreator &bcQVNPDFCreator::Instancia()
{
    return *firmante;
}

void bcQVNPDFCreator::SetInstancia(bcQVNPDFCreator *nuevo)
{
    firmante = nuevo ? nuevo : &firmantePorDefecto;
}

QString bcUtilidades::CalcularSHA256(const QString &texto, const QString &textoOperacion, const QString &Clave)
{
    const auto leida =
        QByteArray::fromBase64Encoding(Clave.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!leida || leida.decoded.size() != 24)
        return {};
    const QByteArray &clave = leida.decoded;
    QByteArray operacion = textoOperacion.toUtf8();
    if (const qsizetype resto = operacion.size() % 8)
        operacion.append(8 - resto, '\0');
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> cifrado(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    const unsigned char iv[8] = {};
    QByteArray claveOperacion(operacion.size() + 8, '\0');
    int escritos = 0, finales = 0;
    if (!cifrado ||
        EVP_EncryptInit_ex(cifrado.get(), EVP_des_ede3_cbc(), nullptr,
                           reinterpret_cast<const unsigned char *>(clave.constData()), iv) != 1 ||
        EVP_CIPHER_CTX_set_padding(cifrado.get(), 0) != 1 ||
        EVP_EncryptUpdate(cifrado.get(), reinterpret_cast<unsigned char *>(claveOperacion.data()), &escritos,
                          reinterpret_cast<const unsigned char *>(operacion.constData()), int(operacion.size())) != 1 ||
        EVP_EncryptFinal_ex(cifrado.get(), reinterpret_cast<unsigned char *>(claveOperacion.data()) + escritos,
                            &finales) != 1)
        return {};
    claveOperacion.truncate(escritos + finales);
    const QByteArray datos = texto.toUtf8();
    unsigned char firma[EVP_MAX_MD_SIZE];
    unsigned int largo = 0;
    if (!HMAC(EVP_sha256(), claveOperacion.constData(), int(claveOperacion.size()),
              reinterpret_cast<const unsigned char *>(datos.constData()), size_t(datos.size()), firma, &largo))
        return {};
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(firma), int(largo)).toBase64());
}

} // namespace qvn
