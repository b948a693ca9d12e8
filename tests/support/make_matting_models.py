#!/usr/bin/python3
"""Writes tiny stand-in models for the background-removal tests.

Each has the tensor names and shapes of the real component's models, with a
formula the tests can predict instead of a trained network:
  modnet.onnx            "input" [1,3,H,W] -> "output" = (channel 0 + 1) / 2
  u2netp.onnx            "input.1" [1,3,320,320] -> "1959" = channel 0
  u2netp-flat.onnx       the same names, "1959" = 0 * channel 0 + 0.7
  modnet-nonfinite.onnx  "output" = log(channel 0): -inf and NaN where it is <= 0
  modnet-renamed.onnx    "input" -> "mask" (names the service does not know)
  corrupt.onnx           not a model
"""
import sys

import onnx
from onnx import TensorProto, helper


def channel_zero(input_name, height, width):
    starts = helper.make_tensor("starts", TensorProto.INT64, [1], [0])
    ends = helper.make_tensor("ends", TensorProto.INT64, [1], [1])
    axes = helper.make_tensor("axes", TensorProto.INT64, [1], [1])
    node = helper.make_node("Slice", [input_name, "starts", "ends", "axes"], ["c0"])
    graph_input = helper.make_tensor_value_info(input_name, TensorProto.FLOAT, [1, 3, height, width])
    return [node], [starts, ends, axes], graph_input


def scalar(name, value):
    return helper.make_tensor(name, TensorProto.FLOAT, [], [value])


def save(path, nodes, initializers, graph_input, output_name, height, width):
    graph_output = helper.make_tensor_value_info(output_name, TensorProto.FLOAT, [1, 1, height, width])
    graph = helper.make_graph(nodes, "standin", [graph_input], [graph_output], initializers)
    model = helper.make_model(graph, opset_imports=[helper.make_opsetid("", 13)])
    model.ir_version = 8
    onnx.checker.check_model(model)
    onnx.save(model, path)


def portrait(path, output_name="output", formula="half"):
    nodes, inits, graph_input = channel_zero("input", "H", "W")
    if formula == "half":
        inits += [scalar("one", 1.0), scalar("half", 0.5)]
        nodes += [helper.make_node("Add", ["c0", "one"], ["plus"]),
                  helper.make_node("Mul", ["plus", "half"], [output_name])]
    else:
        nodes += [helper.make_node("Log", ["c0"], [output_name])]
    save(path, nodes, inits, graph_input, output_name, "H", "W")


def general(path, flat=False):
    nodes, inits, graph_input = channel_zero("input.1", 320, 320)
    if flat:
        inits += [scalar("zero", 0.0), scalar("level", 0.7)]
        nodes += [helper.make_node("Mul", ["c0", "zero"], ["nothing"]),
                  helper.make_node("Add", ["nothing", "level"], ["1959"])]
    else:
        nodes += [helper.make_node("Identity", ["c0"], ["1959"])]
    save(path, nodes, inits, graph_input, "1959", 320, 320)


def main(folder):
    portrait(f"{folder}/modnet.onnx")
    portrait(f"{folder}/modnet-nonfinite.onnx", formula="log")
    portrait(f"{folder}/modnet-renamed.onnx", output_name="mask")
    general(f"{folder}/u2netp.onnx")
    general(f"{folder}/u2netp-flat.onnx", flat=True)
    with open(f"{folder}/corrupt.onnx", "wb") as corrupt:
        corrupt.write(b"\x08\x07not an onnx model\xff\xfe" * 8)


if __name__ == "__main__":
    main(sys.argv[1])
