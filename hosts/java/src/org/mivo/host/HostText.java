package org.mivo.host;

import java.nio.ByteBuffer;
import java.nio.CharBuffer;
import java.nio.charset.CharsetDecoder;
import java.nio.charset.CoderResult;
import java.nio.charset.CodingErrorAction;
import java.nio.charset.StandardCharsets;

/**
 * Text crossing the boundary to the native game module. The module's strings are bytes, meant as
 * UTF-8; they travel as byte arrays and are turned into Java strings here, because the JNI string
 * functions use a modified UTF-8 (a NUL and every character outside the Basic Multilingual Plane
 * are encoded differently) and fail on other input.
 *
 * <p>Nothing is lost on the way: a byte that is not part of well-formed UTF-8 becomes the lone
 * low surrogate U+DC80..U+DCFF (well-formed UTF-8 never decodes to a lone surrogate), and
 * {@link #toUtf8} turns it back into the same byte. A host that needs the exact bytes of a link
 * (for instance to percent-encode it) gets them with {@code toUtf8(link)}.
 */
public final class HostText {
    private HostText() {}

    private static final int ESCAPE_BASE = 0xDC00;

    /** Decodes UTF-8 bytes; bytes of ill-formed sequences are kept as escapes (see above). */
    public static String fromUtf8(byte[] bytes) {
        if (bytes == null || bytes.length == 0) return "";
        CharsetDecoder decoder = StandardCharsets.UTF_8.newDecoder()
                .onMalformedInput(CodingErrorAction.REPORT)
                .onUnmappableCharacter(CodingErrorAction.REPORT);
        ByteBuffer in = ByteBuffer.wrap(bytes);
        // UTF-8 never needs more UTF-16 units than bytes, and an escape takes one unit per byte.
        CharBuffer out = CharBuffer.allocate(bytes.length);
        while (true) {
            CoderResult result = decoder.decode(in, out, true);
            if (result.isUnderflow()) break;
            if (result.isOverflow()) throw new IllegalStateException("UTF-8 decoding overflowed");
            for (int i = result.length(); i > 0; --i) {
                int b = in.get() & 0xFF;
                out.put((char) (b < 0x80 ? b : ESCAPE_BASE | b));
            }
        }
        decoder.flush(out);
        out.flip();
        return out.toString();
    }

    /**
     * Encodes as UTF-8, turning escapes back into their bytes. A lone surrogate that is not an
     * escape becomes U+FFFD.
     */
    public static byte[] toUtf8(String text) {
        if (text == null || text.isEmpty()) return new byte[0];
        int n = text.length();
        byte[] buf = new byte[n * 3];
        int k = 0;
        for (int i = 0; i < n; ++i) {
            char c = text.charAt(i);
            int cp;
            if (Character.isHighSurrogate(c) && i + 1 < n && Character.isLowSurrogate(text.charAt(i + 1))) {
                cp = Character.toCodePoint(c, text.charAt(++i));
            } else if (c >= (ESCAPE_BASE | 0x80) && c <= (ESCAPE_BASE | 0xFF)) {
                buf[k++] = (byte) (c & 0xFF);
                continue;
            } else if (Character.isSurrogate(c)) {
                cp = 0xFFFD;
            } else {
                cp = c;
            }
            if (cp < 0x80) {
                buf[k++] = (byte) cp;
            } else if (cp < 0x800) {
                buf[k++] = (byte) (0xC0 | (cp >> 6));
                buf[k++] = (byte) (0x80 | (cp & 0x3F));
            } else if (cp < 0x10000) {
                buf[k++] = (byte) (0xE0 | (cp >> 12));
                buf[k++] = (byte) (0x80 | ((cp >> 6) & 0x3F));
                buf[k++] = (byte) (0x80 | (cp & 0x3F));
            } else {
                buf[k++] = (byte) (0xF0 | (cp >> 18));
                buf[k++] = (byte) (0x80 | ((cp >> 12) & 0x3F));
                buf[k++] = (byte) (0x80 | ((cp >> 6) & 0x3F));
                buf[k++] = (byte) (0x80 | (cp & 0x3F));
            }
        }
        return java.util.Arrays.copyOf(buf, k);
    }
}
