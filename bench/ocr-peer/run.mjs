// Times the peer on the PNG pages bench_OcrPipeline wrote: the warm median
// of detect() per page, after one warm-up run.
//   node run.mjs <png folder> [rounds]
import fs from 'node:fs'
import path from 'node:path'
import * as ort from 'onnxruntime-node'
import Ocr from '@gutenye/ocr-node'

const folder = process.argv[2]
const rounds = Math.max(3, Number(process.argv[3] ?? 9))
if (!folder) {
  console.error('usage: node run.mjs <png folder> [rounds]')
  process.exit(2)
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]

const ocr = await Ocr.create()
console.log(`peer @gutenye/ocr-node, ONNX Runtime ${ort.env.versions.node ?? ort.env.versions.common}, ${rounds} rounds`)
const pages = fs.readdirSync(folder).filter((name) => name.endsWith('.png')).sort()
for (const name of pages) {
  const file = path.join(folder, name)
  let lines = (await ocr.detect(file)).length
  const samples = []
  for (let i = 0; i < rounds; ++i) {
    const started = process.hrtime.bigint()
    lines = (await ocr.detect(file)).length
    samples.push(Number(process.hrtime.bigint() - started) / 1e6)
  }
  console.log(`${name.padEnd(28)} ${String(lines).padStart(5)} lines  wall ${median(samples).toFixed(1).padStart(8)} ms`)
}
