-- Named pieces of music files; the demo has none.
AudioSegments = {
}
